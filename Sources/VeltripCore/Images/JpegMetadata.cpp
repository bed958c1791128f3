/*
 * Copies a JPEG stream segment by segment, leaving out the Exif ones, until the first scan or the
 * end marker, from where the rest is copied in one piece. The copy is returned only if the walk
 * gets that far; any doubt about the structure on the way gives back the whole input instead of a
 * half-built stream.
 */
#include "VeltripCore/Images/JpegMetadata.h"

namespace veltrip::JpegMetadata {

namespace {

constexpr unsigned char markerStart = 0xFF;
constexpr unsigned char startOfImage = 0xD8;
constexpr unsigned char startOfScan = 0xDA;
constexpr unsigned char endOfImage = 0xD9;
constexpr unsigned char app1 = 0xE1;
// The explicit length keeps the two zero bytes, which a plain literal would cut off.
constexpr std::string_view exifHeader{"Exif\0\0", 6};

unsigned char byteAt(std::string_view data, std::size_t index) {
    return static_cast<unsigned char>(data[index]);
}

// Markers without a length: TEM and the restart markers.
bool standsAlone(unsigned char marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

} // namespace

std::string withoutExif(std::string_view jpeg) {
    if (jpeg.size() < 4 || byteAt(jpeg, 0) != markerStart || byteAt(jpeg, 1) != startOfImage)
        return std::string(jpeg);
    std::string out(jpeg.substr(0, 2));
    out.reserve(jpeg.size());
    std::size_t at = 2;
    // Segments run up to the first scan; after it the entropy-coded data carries no metadata.
    while (at + 1 < jpeg.size()) {
        if (byteAt(jpeg, at) != markerStart)
            return std::string(jpeg);
        // Extra 0xFF bytes may pad the front of a marker. `at` stays on the first, so padding is
        // kept or dropped together with its segment.
        std::size_t markerAt = at + 1;
        while (markerAt < jpeg.size() && byteAt(jpeg, markerAt) == markerStart)
            ++markerAt;
        if (markerAt >= jpeg.size())
            return std::string(jpeg);
        const unsigned char marker = byteAt(jpeg, markerAt);
        if (marker == startOfScan || marker == endOfImage) {
            out.append(jpeg.substr(at));
            return out;
        }
        if (standsAlone(marker)) {
            out.append(jpeg.substr(at, markerAt + 1 - at));
            at = markerAt + 1;
            continue;
        }
        if (markerAt + 2 >= jpeg.size())
            return std::string(jpeg);
        // The big-endian length counts its own two bytes but not the marker. With `at` 2,
        // `markerAt` 3 and bytes 00 10, the length is 16, `end` is 20 and the payload has 14
        // bytes.
        const std::size_t length =
            (std::size_t(byteAt(jpeg, markerAt + 1)) << 8) | byteAt(jpeg, markerAt + 2);
        const std::size_t end = markerAt + 1 + length;
        // A length under 2 would make `length - 2` wrap around below.
        if (length < 2 || end > jpeg.size())
            return std::string(jpeg);
        const std::string_view payload = jpeg.substr(markerAt + 3, length - 2);
        // APP1 also carries other data, such as XMP, so the marker alone does not decide.
        if (!(marker == app1 && payload.substr(0, exifHeader.size()) == exifHeader))
            out.append(jpeg.substr(at, end - at));
        at = end;
    }
    // The data ran out before a scan or end marker.
    return std::string(jpeg);
}

} // namespace veltrip::JpegMetadata
