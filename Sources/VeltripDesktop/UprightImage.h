#pragma once

#include "VeltripPlatform/Pasteboard.h"

#include <optional>
#include <string>

namespace veltrip::UprightImage {

// The first page or frame of an image file as it is meant to be seen: turned by its orientation and
// in sRGB, as 8-bit RGBA pixels. None when the file is not an image libvips can decode. Any thread.
std::optional<Pasteboard::Image> read(const std::string& path);

} // namespace veltrip::UprightImage
