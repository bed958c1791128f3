/*
 * Computes where the Shelf goes for a dock position, as a frame and the edge it hangs on.
 * `shelfLayout` picks a height from the item count and the tucked or collapsed state, then hands
 * it to the side, drawer or floating placement. Each of these works out a wanted origin and passes
 * it through `clamped`, so staying on screen wins over keeping the gap to the window. The y axis
 * points up: maxY is the top of a frame, and a frame's origin is its bottom left corner.
 */
#include "VeltripCore/Shelf/ShelfDockGeometry.h"

#include <algorithm>

namespace veltrip::ShelfDockGeometry {

namespace {

// Keeps the whole frame on the visible part of the screen: cut to its size, then pushed inside.
Rect clamped(double wantedX, double wantedY, double width, double height, const Rect& visible) {
    // The size is cut first, because the largest allowed origin depends on it. An 800 wide frame
    // on a visible width of 600 becomes 600 wide and starts at minX.
    const double w = std::min(width, visible.width);
    const double h = std::min(height, visible.height);
    // The cut makes this hold in ordinary cases; if rounding puts maxX - w just below minX, the
    // frame starts at minX.
    const double x = visible.minX() <= visible.maxX() - w
                         ? std::min(std::max(wantedX, visible.minX()), visible.maxX() - w)
                         : visible.minX();
    const double y = visible.minY() <= visible.maxY() - h
                         ? std::min(std::max(wantedY, visible.minY()), visible.maxY() - h)
                         : visible.minY();
    return Rect{x, y, w, h};
}

} // namespace

Edge dockEdge(Position position) {
    switch (position) {
    case Position::right:
        return Edge::right;
    case Position::left:
        return Edge::left;
    case Position::bottom:
        return Edge::below;
    case Position::top:
        return Edge::above;
    case Position::floating:
        return Edge::free;
    }
    // A value outside the enumerators docks right, the same fallback that `toString` uses for
    // positions.
    return Edge::right;
}

bool isSide(Position position) {
    return position == Position::right || position == Position::left;
}

double contentHeight(long long itemCount, bool collapsed, double expandedExtra, bool hasDestination) {
    if (itemCount < 1)
        return 40;
    if (collapsed)
        return 52;
    // Rows beyond the limit add no height. Where the limit allows 3 rows, 3 items with a
    // destination and no extra need 52 + 44 * 3 + 48 = 232. The extra for expanded rows is added
    // outside that limit, and a negative one counts as 0.
    const auto rows = static_cast<double>(std::min<long long>(itemCount, maxVisibleRows));
    return 52 + 44 * rows + (hasDestination ? 48 : 32) + std::max(expandedExtra, 0.0);
}

Layout sidePane(const Rect& finderFrame, const Rect& visibleFrame, Edge side, double cardWidth,
                double contentHeight, double gap, bool collapsedRail) {
    const double width = collapsedRail ? collapsedRailWidth : cardWidth;
    // The same cut as in `clamped`, made early because the origin depends on the final size. With
    // the uncut width, an oversized left pane would start too far from the window.
    const double w = std::min(width, visibleFrame.width);
    const double h = std::min(contentHeight, visibleFrame.height);
    // On the left the pane's own width is subtracted as well: window minX 500, gap 8 and width 300
    // give x = 192, so the pane ends at 492.
    const double wantedX = side == Edge::left ? finderFrame.minX() - gap - w : finderFrame.maxX() + gap;
    // Lines up the top edges, so a pane shorter than the window leaves its free space at the
    // bottom.
    const double wantedY = finderFrame.maxY() - h;
    return {clamped(wantedX, wantedY, width, contentHeight, visibleFrame),
            side == Edge::left ? Edge::left : Edge::right};
}

Layout drawer(const Rect& finderFrame, const Rect& visibleFrame, Edge side, double maxWidth,
              double contentHeight, double gap) {
    // The drawer is never wider than the window it belongs to, and starts at the window's left
    // edge.
    const double width = std::min(maxWidth, finderFrame.width);
    const double h = std::min(contentHeight, visibleFrame.height);
    // Below the window the height is subtracted too, so that the drawer's top sits one gap under
    // it: minY 400, gap 8 and height 200 give y = 192.
    const double wantedY = side == Edge::above ? finderFrame.maxY() + gap : finderFrame.minY() - gap - h;
    return {clamped(finderFrame.minX(), wantedY, width, contentHeight, visibleFrame),
            side == Edge::above ? Edge::above : Edge::below};
}

Layout floatingCard(const std::optional<Point>& savedTopLeft, const std::optional<Rect>& finderFrame,
                    const Rect& visibleFrame, double contentHeight, double cardWidth) {
    const Rect reference = finderFrame.value_or(visibleFrame);
    const double w = std::min(cardWidth, visibleFrame.width);
    const double h = std::min(contentHeight, visibleFrame.height);
    double wantedX = 0;
    double wantedTop = 0;
    // A saved position wins over the window's place, though it is still clamped in case the screen
    // has changed.
    if (savedTopLeft) {
        wantedX = savedTopLeft->x;
        wantedTop = savedTopLeft->y;
    } else {
        wantedX = reference.maxX() - w - floatingDefaultInset;
        // Takes the lower of two tops: just under the reference's top, or a fixed height above its
        // bottom. With an inset of 10 and a height of 300, a reference from 0 to 800 gives
        // min(790, 310) = 310.
        wantedTop = std::min(reference.maxY() - floatingDefaultInset,
                             reference.minY() + floatingDefaultInset + floatingDefaultReferenceHeight);
    }
    // The saved point is the top left corner while a frame starts at the bottom, so subtracting
    // the height keeps the top in place when the card grows or shrinks.
    return {clamped(wantedX, wantedTop - h, cardWidth, contentHeight, visibleFrame), Edge::free};
}

Layout shelfLayout(Position position, long long itemCount, bool emptyUntucked, bool collapsed,
                   double expandedExtra, bool hasDestination, const Rect& finderFrame,
                   const Rect& visibleFrame, const std::optional<Point>& savedFloatingTopLeft) {
    const bool empty = itemCount < 1;
    // Always the uncollapsed height. A collapsed side pane keeps it and narrows to the rail, while
    // a collapsed drawer or floating card keeps its width and shrinks in height.
    const double full = empty ? 0 : contentHeight(itemCount, false, expandedExtra, hasDestination);
    switch (position) {
    case Position::right:
    case Position::left: {
        const Edge side = dockEdge(position);
        // An empty, tucked side pane borrows the rail's width for its small tab, whatever
        // `collapsed` says.
        if (empty && !emptyUntucked)
            return sidePane(finderFrame, visibleFrame, side, rightCardWidth, emptyTabHeight, rightGap, true);
        if (empty)
            return sidePane(finderFrame, visibleFrame, side, rightCardWidth, 40, rightGap, false);
        return sidePane(finderFrame, visibleFrame, side, rightCardWidth, full, rightGap, collapsed);
    }
    case Position::bottom:
    case Position::top: {
        double height = full;
        if (empty)
            height = emptyUntucked ? emptyBottomUntuckedHeight : emptyBottomBarHeight;
        else if (collapsed)
            height = 52;
        return drawer(finderFrame, visibleFrame, dockEdge(position), bottomMaxWidth, height, bottomGap);
    }
    case Position::floating: {
        double height = full;
        // The floating card ignores `emptyUntucked`. The 40 and 52 repeat the values in
        // `contentHeight`, so a change to one needs the other.
        if (empty)
            height = 40;
        else if (collapsed)
            height = 52;
        return floatingCard(savedFloatingTopLeft, finderFrame, visibleFrame, height, rightCardWidth);
    }
    }
    return {};
}

// Expanding points away from the docked window and collapsing points back to it; a free card has
// no window side and follows the drawer below.
std::string_view chevronSymbol(Edge edge, bool expanding) {
    switch (edge) {
    case Edge::right:
        return expanding ? "chevron.right" : "chevron.left";
    case Edge::left:
        return expanding ? "chevron.left" : "chevron.right";
    case Edge::above:
        return expanding ? "chevron.up" : "chevron.down";
    case Edge::below:
    case Edge::free:
        return expanding ? "chevron.down" : "chevron.up";
    }
    return "chevron.down";
}

} // namespace veltrip::ShelfDockGeometry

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
    // Parsing covers just what `allPositions` lists, so a new position must be added there as well
    // as in `toString`.
    for (auto position : ShelfDockGeometry::allPositions) {
        if (toString(position) == text)
            return position;
    }
    return std::nullopt;
}

std::string_view toString(ShelfDockGeometry::Edge edge) {
    using E = ShelfDockGeometry::Edge;
    switch (edge) {
    case E::right:
        return "right";
    case E::left:
        return "left";
    case E::below:
        return "below";
    case E::above:
        return "above";
    case E::free:
        return "free";
    }
    return "right";
}

template <>
std::optional<ShelfDockGeometry::Edge> fromString<ShelfDockGeometry::Edge>(std::string_view text) {
    using E = ShelfDockGeometry::Edge;
    // This list is kept by hand: an edge missing here would still print but would not parse back.
    for (auto edge : {E::right, E::left, E::below, E::above, E::free}) {
        if (toString(edge) == text)
            return edge;
    }
    return std::nullopt;
}

} // namespace veltrip
