/*
 * Finds a picture's capture date in two steps: the first bytes choose the reader, then that reader
 * tries the date fields in order of preference. JPEG goes to libexif, the other known image kinds
 * to libvips, and anything else ends without either library seeing it. Both readers copy the text
 * out before they release the library's object, and a failure at any step gives none rather than
 * an error.
 */
#include "VeltripDesktop/ExifCaptureDate.h"

#include "VeltripDesktop/VipsRuntime.h"

#include <libexif/exif-data.h>
#include <vips/vips.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string_view>

namespace veltrip::ExifCaptureDate {

namespace {

enum class Kind { jpeg, otherImage, other };

// The kind by the first bytes, not the name: a loader is never offered a file it does not know,
// and no name can make a text file look like an image.
Kind sniff(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe. A folder
    // does open read-only, but the read then fails and the length check turns it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return Kind::other;
    std::array<unsigned char, 16> head{};
    const ssize_t got = ::read(fd, head.data(), head.size());
    ::close(fd);
    // The furthest test, "WEBP" at offset 8, ends at byte 12. A failed read gives -1 and ends here
    // too.
    if (got < 12)
        return Kind::other;
    auto at = [&](std::size_t offset, std::string_view bytes) {
        return std::memcmp(head.data() + offset, bytes.data(), bytes.size()) == 0;
    };
    if (at(0, "\xFF\xD8\xFF"))
        return Kind::jpeg;
    const bool png = at(0, "\x89PNG\r\n\x1A\n");
    const bool webp = at(0, "RIFF") && at(8, "WEBP");
    // Both TIFF marks hold a zero byte, where a view made from a bare literal would end: "MM\0*"
    // would shrink to "MM" and match far too much. Hence the explicit length of 4.
    const bool tiff = at(0, std::string_view("II*\0", 4)) || at(0, std::string_view("MM\0*", 4));
    const bool heif = at(4, "ftyp");
    const bool gif = at(0, "GIF8");
    return png || webp || tiff || heif || gif ? Kind::otherImage : Kind::other;
}

std::optional<std::string> entryText(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (entry == nullptr || entry->format != EXIF_FORMAT_ASCII || entry->data == nullptr || entry->size == 0)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(entry->data);
    // The entry's text need not end in a zero byte, so the search for one stops at the entry's
    // size.
    return std::string(text, ::strnlen(text, entry->size));
}

std::optional<std::string> readJpeg(const std::string& path) {
    ExifData* data = exif_data_new_from_file(path.c_str());
    if (data == nullptr)
        return std::nullopt;
    std::optional<std::string> found = entryText(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
    if (!found)
        found = entryText(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_DIGITIZED);
    if (!found)
        found = entryText(data, EXIF_IFD_0, EXIF_TAG_DATE_TIME);
    exif_data_unref(data);
    return found;
}

// libvips gives each field as "value (value, ASCII, n components, n bytes)".
std::optional<std::string> vipsField(VipsImage* image, const char* name) {
    if (vips_image_get_typeof(image, name) == 0)
        return std::nullopt;
    // The text stays the image's own: it is not freed here, and is copied before the caller lets
    // the image go.
    const char* text = nullptr;
    if (vips_image_get_string(image, name, &text) != 0 || text == nullptr)
        return std::nullopt;
    std::string value = text;
    // "2024:03:15 10:20:30 (2024:03:15 10:20:30, ASCII, 20 components, 20 bytes)" is cut to
    // "2024:03:15 10:20:30".
    if (const auto cut = value.find(" ("); cut != std::string::npos)
        value.resize(cut);
    return value;
}

std::optional<std::string> readWithVips(const std::string& path) {
    if (!VipsRuntime::start())
        return std::nullopt;
    VipsImage* image = vips_image_new_from_file(path.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (image == nullptr) {
        // libvips gathers its messages in a buffer that lasts beyond the call, so this failure's
        // text would otherwise turn up in a later error.
        vips_error_clear();
        return std::nullopt;
    }
    std::optional<std::string> found = vipsField(image, "exif-ifd2-DateTimeOriginal");
    if (!found)
        found = vipsField(image, "exif-ifd2-DateTimeDigitized");
    if (!found)
        found = vipsField(image, "exif-ifd0-DateTime");
    g_object_unref(image);
    return found;
}

} // namespace

std::optional<std::string> read(const std::string& path) {
    switch (sniff(path)) {
    case Kind::jpeg:
        return readJpeg(path);
    case Kind::otherImage:
        return readWithVips(path);
    case Kind::other:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace veltrip::ExifCaptureDate
