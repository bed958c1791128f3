#pragma once

#include <cstddef>
#include <string_view>

// What the first bytes of a file say it is: a file that begins as an image format begins, but that no
// decoder can read, is a damaged image rather than something that is no image at all.
namespace veltrip::ImageSignature {

// How many bytes of the file's beginning `beginsAsImage` looks at.
inline constexpr std::size_t length = 16;

// True when the bytes begin as a JPEG, PNG, GIF, WebP, HEIF/HEIC/AVIF, TIFF or JPEG XL file does.
bool beginsAsImage(std::string_view head);

} // namespace veltrip::ImageSignature
