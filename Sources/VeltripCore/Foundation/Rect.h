#pragma once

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
};

} // namespace veltrip
