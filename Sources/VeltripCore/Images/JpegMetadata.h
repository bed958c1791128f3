#pragma once

#include <string>
#include <string_view>

namespace veltrip::JpegMetadata {

// The JPEG stream without its Exif segments (APP1 beginning "Exif\0\0"); every other segment and the
// image data stay byte for byte. A stream whose segments cannot be followed comes back unchanged.
std::string withoutExif(std::string_view jpeg);

} // namespace veltrip::JpegMetadata
