#pragma once

#include <cmath>

namespace veltrip {

// A rectangle in points: origin and size, y growing upwards where the caller says so.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double maxX() const { return x + width; }
    double minY() const { return y; }
    double maxY() const { return y + height; }

    bool operator==(const Rect&) const = default;
    // Equal to within a point on every side: the same frame as far as anyone can see.
    bool nearlyEquals(const Rect& other) const {
        return std::abs(x - other.x) < 1 && std::abs(y - other.y) < 1 && std::abs(width - other.width) < 1 &&
               std::abs(height - other.height) < 1;
    }
};

} // namespace veltrip
