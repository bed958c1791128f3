#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <array>
#include <optional>
#include <string_view>

namespace veltrip::ShelfDockGeometry {

// Where the Shelf docks; stored by its text.
enum class Position { right, left, bottom, top, floating };

inline constexpr std::array<Position, 5> allPositions = {Position::right, Position::left, Position::bottom,
                                                         Position::top, Position::floating};

} // namespace veltrip::ShelfDockGeometry

namespace veltrip {

std::string_view toString(ShelfDockGeometry::Position position);
template <>
std::optional<ShelfDockGeometry::Position> fromString<ShelfDockGeometry::Position>(std::string_view text);

} // namespace veltrip
