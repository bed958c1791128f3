#include "VeltripCore/Shelf/ShelfDockGeometry.h"

namespace veltrip {

std::string_view toString(ShelfDockGeometry::Position position) {
    using P = ShelfDockGeometry::Position;
    switch (position) {
    case P::right:
        return "right";
    case P::left:
        return "left";
    case P::bottom:
        return "bottom";
    case P::top:
        return "top";
    case P::floating:
        return "floating";
    }
    return "right";
}

template <>
std::optional<ShelfDockGeometry::Position> fromString<ShelfDockGeometry::Position>(std::string_view text) {
    for (auto position : ShelfDockGeometry::allPositions) {
        if (toString(position) == text)
            return position;
    }
    return std::nullopt;
}

} // namespace veltrip
