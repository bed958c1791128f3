#pragma once

namespace veltrip {

// An image's width and height in pixels.
struct PixelSize {
    int width = 0;
    int height = 0;

    bool operator==(const PixelSize&) const = default;
};

} // namespace veltrip
