#pragma once

#include <vips/vips.h>

#include <memory>
#include <optional>
#include <string>

namespace veltrip {

template <class T> struct VipsUnref {
    void operator()(T* object) const { g_object_unref(object); }
};
using VipsImagePtr = std::unique_ptr<VipsImage, VipsUnref<VipsImage>>;
using VipsSourcePtr = std::unique_ptr<VipsSource, VipsUnref<VipsSource>>;

// What the decoders are asked to stop at: a file cut short or holding data they reject fails, where
// libvips would otherwise fill in what is missing and report success.
inline constexpr const char* failOnDamage = "fail_on=error";

// One image file opened for libvips. The file is opened once, by its path as it is (libvips never
// reads options out of the name), and only when it is a regular file: a pipe or a device would
// block the reader or never end. Its loader is chosen by content, never by name.
class VipsImageSource {
public:
    explicit VipsImageSource(const std::string& path);
    ~VipsImageSource();
    VipsImageSource(const VipsImageSource&) = delete;
    VipsImageSource& operator=(const VipsImageSource&) = delete;

    // The loader's nickname ("jpegload_source", "gifload_source", …); none when no loader knows the
    // content or the file cannot be opened.
    const std::optional<std::string>& loader() const { return loader_; }
    // The first page, its header read now and its pixels when asked for; none when the header cannot
    // be read. Sequential access suits a single pass from top to bottom, random access anything else.
    VipsImagePtr header(VipsAccess access = VIPS_ACCESS_SEQUENTIAL) const;
    // A new source over the file, from its start, for one more load.
    VipsSourcePtr source() const;
    // An image whose header reads but whose first page does not decode to its last pixel, or a file
    // that begins as an image format does but whose header no loader reads: cut short, or with data
    // its decoder rejects. Decodes the whole page, so it is asked only once a load has failed, to
    // tell a damaged file from a failure of our own or from a file that is no image at all.
    bool isDamaged() const;

private:
    int fd_ = -1;
    std::optional<std::string> loader_;
};

} // namespace veltrip
