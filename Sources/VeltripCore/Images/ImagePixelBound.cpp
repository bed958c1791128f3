#include "VeltripCore/Images/ImagePixelBound.h"

#include <algorithm>
#include <cmath>

namespace veltrip::ImagePixelBound {

namespace {

std::uint64_t pixels(PixelSize size) {
    return std::uint64_t(size.width) * std::uint64_t(size.height);
}

} // namespace

bool allowsDecoding(PixelSize size, int frames) {
    if (size.width <= 0 || size.height <= 0 || frames <= 0)
        return false;
    return pixels(size) <= maximumSourcePixels / std::uint64_t(frames);
}

PixelSize clipboardSize(PixelSize upright) {
    if (upright.width <= 0 || upright.height <= 0 || pixels(upright) <= maximumClipboardPixels)
        return upright;
    const long double scale = std::sqrt(static_cast<long double>(maximumClipboardPixels) /
                                        static_cast<long double>(pixels(upright)));
    // A hair over the exact product keeps a side that scales to a whole number from losing a pixel.
    auto scaled = [scale](int side) {
        return std::max(1, static_cast<int>(std::floor(side * scale + 1e-6L)));
    };
    PixelSize out{scaled(upright.width), scaled(upright.height)};
    // Rounding, or a side held at one pixel, may leave too many: the longer side gives way.
    if (pixels(out) > maximumClipboardPixels) {
        const bool wide = out.width >= out.height;
        const int shorter = wide ? out.height : out.width;
        (wide ? out.width : out.height) = static_cast<int>(maximumClipboardPixels / std::uint64_t(shorter));
    }
    return out;
}

} // namespace veltrip::ImagePixelBound
