/*
 * A plain pair of coordinates, compared exactly and without any tolerance.
 */
#pragma once

namespace veltrip {

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

} // namespace veltrip
