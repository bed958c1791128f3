/*
 * Keeps one descriptor open on a regular file and lets libvips load from it as often as needed.
 * The constructor opens the file and asks libvips which loader claims its content; header() and
 * isDamaged() then each take a fresh source(). All sources share the one file offset, which
 * source() rewinds first, so loads from one object must follow each other rather than overlap.
 */
#include "VeltripDesktop/VipsImageSource.h"

#include "VeltripCore/Images/ImageSignature.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {

VipsImageSource::VipsImageSource(const std::string& path) {
    // O_NONBLOCK lets the open of a pipe without a writer return at once, so that fstat gets to
    // turn it away.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0)
        return;
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    if (auto probe = source()) {
        if (const char* name = vips_foreign_find_load_source(probe.get())) {
            if (const char* nickname = vips_nickname_find(g_type_from_name(name)))
                loader_ = nickname;
        }
    }
    vips_error_clear();
}

VipsImageSource::~VipsImageSource() {
    if (fd_ >= 0)
        ::close(fd_);
}

VipsImagePtr VipsImageSource::header(VipsAccess access) const {
    auto from = source();
    if (!from || !loader_)
        return nullptr;
    // A failure here leaves its message in libvips' error buffer; callers clear it.
    return VipsImagePtr(vips_image_new_from_source(from.get(), "", "access", access, nullptr));
}

bool VipsImageSource::isDamaged() const {
    if (!header()) {
        vips_error_clear();
        std::string head(ImageSignature::length, '\0');
        // pread leaves the shared offset alone. It may return fewer bytes than asked, so the check
        // sees just those it got.
        const ssize_t got = fd_ < 0 ? -1 : ::pread(fd_, head.data(), head.size(), 0);
        return got > 0 && ImageSignature::beginsAsImage(std::string_view(head).substr(0, std::size_t(got)));
    }
    auto from = source();
    if (!from)
        return false;
    const VipsImagePtr page(
        vips_image_new_from_source(from.get(), failOnDamage, "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
    double mean = 0;
    // Averaging pulls every pixel through the decoder, which is the point; the mean itself is
    // dropped.
    const bool damaged = !page || vips_avg(page.get(), &mean, nullptr) != 0;
    vips_error_clear();
    return damaged;
}

VipsSourcePtr VipsImageSource::source() const {
    if (fd_ < 0)
        return nullptr;
    // libvips reads through its own duplicate of the descriptor, from its own offset: rewind ours.
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        return nullptr;
    return VipsSourcePtr(vips_source_new_from_descriptor(fd_));
}

} // namespace veltrip
