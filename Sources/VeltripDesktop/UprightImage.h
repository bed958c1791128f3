#pragma once

#include "VeltripCore/Images/PixelSize.h"
#include "VeltripPlatform/Pasteboard.h"

#include <optional>
#include <string>

namespace veltrip::UprightImage {

// The first page or frame's size as it stands upright, from the file's header alone; none when the
// file is not an image libvips can read. Any thread.
std::optional<PixelSize> size(const std::string& path);

// The first page or frame of an image file as it is meant to be seen: turned by its orientation, in
// sRGB, as 8-bit RGBA pixels, and scaled down evenly (on load, where the format can) to at most the
// clipboard's pixels (`ImagePixelBound`). None when the file is not an image libvips can decode, or
// when it has more pixels than may be decoded. Any thread.
std::optional<Pasteboard::Image> read(const std::string& path);

} // namespace veltrip::UprightImage
