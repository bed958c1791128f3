#pragma once

#include "VeltripCore/Foundation/EnumText.h"
#include "VeltripCore/Foundation/Point.h"
#include "VeltripCore/Foundation/Rect.h"

#include <array>
#include <optional>
#include <string_view>

// Where the Shelf panel goes and how large it is. Frames are in screen points with the origin at the
// bottom left of the main screen and y growing upwards, so a frame's maxY is its top edge; the
// window layer turns them into its own coordinates.
namespace veltrip::ShelfDockGeometry {

// The placement setting, stored by its text.
enum class Position { right, left, bottom, top, floating };

inline constexpr std::array<Position, 5> allPositions = {Position::right, Position::left, Position::bottom,
                                                         Position::top, Position::floating};

// The side of the file-manager window the Shelf is laid out against.
enum class Edge { right, left, below, above, free };

Edge dockEdge(Position position);
bool isSide(Position position);

struct Layout {
    Rect frame;
    Edge edge = Edge::right;

    bool operator==(const Layout&) const = default;
};

inline constexpr double rightCardWidth = 320;
inline constexpr double rightGap = 8;
inline constexpr double emptyTabHeight = 76;
inline constexpr double emptyBottomBarHeight = 44;
inline constexpr double emptyBottomUntuckedHeight = 52;
inline constexpr double collapsedRailWidth = 44;
inline constexpr double bottomMaxWidth = 520;
inline constexpr double bottomGap = 8;
inline constexpr double floatingDefaultInset = 24;
inline constexpr double floatingDefaultReferenceHeight = 232;
inline constexpr int maxVisibleRows = 10;

double contentHeight(long long itemCount, bool collapsed, double expandedExtra, bool hasDestination);

Layout sidePane(const Rect& finderFrame, const Rect& visibleFrame, Edge side, double cardWidth,
                double contentHeight, double gap, bool collapsedRail);
Layout drawer(const Rect& finderFrame, const Rect& visibleFrame, Edge side, double maxWidth,
              double contentHeight, double gap);
Layout floatingCard(const std::optional<Point>& savedTopLeft, const std::optional<Rect>& finderFrame,
                    const Rect& visibleFrame, double contentHeight, double cardWidth);

// The Shelf's frame for its whole state, always inside the visible frame (cut to it when larger).
Layout shelfLayout(Position position, long long itemCount, bool emptyUntucked, bool collapsed,
                   double expandedExtra, bool hasDestination, const Rect& finderFrame,
                   const Rect& visibleFrame, const std::optional<Point>& savedFloatingTopLeft);

// The design symbol of the collapse and expand button.
std::string_view chevronSymbol(Edge edge, bool expanding);

} // namespace veltrip::ShelfDockGeometry

namespace veltrip {

std::string_view toString(ShelfDockGeometry::Position position);
template <>
std::optional<ShelfDockGeometry::Position> fromString<ShelfDockGeometry::Position>(std::string_view text);
std::string_view toString(ShelfDockGeometry::Edge edge);
template <> std::optional<ShelfDockGeometry::Edge> fromString<ShelfDockGeometry::Edge>(std::string_view text);

} // namespace veltrip
