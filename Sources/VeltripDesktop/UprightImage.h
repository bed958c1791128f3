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
// when it has more pixels than may be decoded: a file cut short or holding data its decoder rejects
// gives none rather than a picture with made-up rows. Any thread.
std::optional<Pasteboard::Image> read(const std::string& path);
// Whether the file is an image whose header reads but whose pixels do not all decode; for telling
// why `read` gave none. Any thread.
bool isDamaged(const std::string& path);

} // namespace veltrip::UprightImage
