/*
 * Checks the arithmetic that places the shelf around a Finder window. The item count and the
 * collapsed and untucked flags give a size, the position gives an edge, and the window and screen
 * rectangles turn these into a Layout. Coordinates grow upwards from a rectangle's lower left
 * corner, so a window's top is its y plus its height.
 */
#include "VeltripCore/Shelf/ShelfDockGeometry.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using namespace ShelfDockGeometry;

const Rect screen{0, 0, 1440, 875};

TEST(ShelfDockGeometry, PositionTextsAreExact) {
    for (auto position : allPositions)
        EXPECT_EQ(fromString<Position>(toString(position)), position);
    // Names are matched whole, without trimming or case folding, so a near miss gives nullopt.
    for (const char* text : {"Right", " right", "right ", "", "drawer"})
        EXPECT_EQ(fromString<Position>(text), std::nullopt) << text;
    EXPECT_EQ(dockEdge(Position::bottom), Edge::below);
    EXPECT_EQ(dockEdge(Position::floating), Edge::free);
    EXPECT_TRUE(isSide(Position::left));
    EXPECT_FALSE(isSide(Position::top));
    EXPECT_EQ(fromString<Edge>("above"), Edge::above);
}

TEST(ShelfDockGeometry, ContentHeights) {
    // Open with items, the height is 84 plus 44 for each item. A negative extra counts as 0 and a
    // destination adds 16, so 2 items with 30.5 give 172 + 30.5 + 16 = 218.5. At 25 items the sum
    // of 1200 is cut to 540. Being empty wins over being collapsed: 40, not 52.
    const struct {
        long long count;
        bool collapsed;
        double extra;
        bool destination;
        double height;
    } cases[] = {
        {0, true, 100, true, 40},      {-1, false, 0, false, 40}, {3, true, 50, true, 52},
        {3, false, 0, false, 216},     {25, false, 0, true, 540}, {2, false, -30, false, 172},
        {2, false, 30.5, true, 218.5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(contentHeight(c.count, c.collapsed, c.extra, c.destination), c.height) << c.count;
}

// Without a saved point, a floating card ends 24 inside the window's right edge: 1000 - 24 - 320 =
// 656. Its top is the lower of 24 under the window's top and 256 over its bottom: 356 rather than
// 676 for the tall window.
TEST(ShelfDockGeometry, Layouts) {
    const Rect finder{200, 300, 800, 500}; // top at 800
    const Rect finderAtRightEdge{640, 300, 800, 500};
    // Side panes stand 8 from the window with tops level: x is 200 + 800 + 8 = 1008, y is 800 -
    // 216 = 584. Where that would pass the screen's right edge, x becomes 1440 - 320 = 1120.
    // Drawers take the narrower of 520 and the window's width.
    const struct {
        const char* name;
        Position position;
        long long items;
        bool untucked;
        bool collapsed;
        Rect finder;
        // The card's top left corner: y 500 with a height of 40 gives an origin at 460.
        std::optional<Point> saved;
        Layout layout;
    } cases[] = {
        {"side pane beside the window, tops level",
         Position::right,
         3,
         false,
         false,
         finder,
         {},
         {{1008, 584, 320, 216}, Edge::right}},
        {"side pane pushed back on screen",
         Position::right,
         3,
         false,
         false,
         finderAtRightEdge,
         {},
         {{1120, 584, 320, 216}, Edge::right}},
        {"left pane",
         Position::left,
         3,
         false,
         false,
         Rect{400, 300, 800, 500},
         {},
         {{72, 584, 320, 216}, Edge::left}},
        {"empty side tab", Position::right, 0, false, false, finder, {}, {{1008, 724, 44, 76}, Edge::right}},
        {"empty side card untucked",
         Position::left,
         0,
         true,
         false,
         Rect{400, 300, 800, 500},
         {},
         {{72, 760, 320, 40}, Edge::left}},
        {"collapsed rail keeps the full height",
         Position::right,
         3,
         false,
         true,
         finder,
         {},
         {{1008, 584, 44, 216}, Edge::right}},
        {"drawer below, 520 wide",
         Position::bottom,
         3,
         false,
         false,
         Rect{200, 400, 900, 400},
         {},
         {{200, 176, 520, 216}, Edge::below}},
        {"drawer above, as wide as a narrow window",
         Position::top,
         3,
         false,
         false,
         Rect{200, 300, 400, 300},
         {},
         {{200, 608, 400, 216}, Edge::above}},
        {"empty drawer bar",
         Position::bottom,
         0,
         false,
         false,
         finder,
         {},
         {{200, 248, 520, 44}, Edge::below}},
        {"empty drawer untucked",
         Position::top,
         0,
         true,
         false,
         finder,
         {},
         {{200, 808, 520, 52}, Edge::above}},
        {"collapsed drawer",
         Position::bottom,
         3,
         false,
         true,
         finder,
         {},
         {{200, 240, 520, 52}, Edge::below}},
        {"floating default on a tall window: 256 above its bottom",
         Position::floating,
         3,
         false,
         false,
         Rect{200, 100, 800, 600},
         {},
         {{656, 140, 320, 216}, Edge::free}},
        {"floating default on a short window: 24 below its top",
         Position::floating,
         1,
         false,
         false,
         Rect{200, 400, 800, 200},
         {},
         {{656, 448, 320, 128}, Edge::free}},
        {"floating at its saved place",
         Position::floating,
         0,
         false,
         false,
         finder,
         Point{50, 500},
         {{50, 460, 320, 40}, Edge::free}},
        {"collapsed floating card",
         Position::floating,
         3,
         false,
         true,
         finder,
         Point{50, 500},
         {{50, 448, 320, 52}, Edge::free}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            shelfLayout(c.position, c.items, c.untucked, c.collapsed, 0, false, c.finder, screen, c.saved),
            c.layout)
            << c.name;
}

TEST(ShelfDockGeometry, ACardTallerThanTheScreenIsCutAndPlacedAtItsBottom) {
    const Rect shortScreen{0, 100, 1440, 300};
    // The wanted height of 492 is cut to the screen's 300; level tops then give y 400 - 300 = 100.
    const auto layout = sidePane(Rect{0, 100, 600, 300}, shortScreen, Edge::right, 320, 492, 8, false);
    EXPECT_EQ(layout, (Layout{{608, 100, 320, 300}, Edge::right}));

    // With neither window nor saved point, the card is cut in both directions to the screen.
    const auto narrow = floatingCard(std::nullopt, std::nullopt, Rect{0, 0, 200, 100}, 500, 320);
    EXPECT_EQ(narrow, (Layout{{0, 0, 200, 100}, Edge::free}));
}

// True points the chevron towards the shelf's edge, false away from it; a free card with false
// gets the same symbol that rule gives for below.
TEST(ShelfDockGeometry, ChevronSymbols) {
    EXPECT_EQ(chevronSymbol(Edge::right, true), "chevron.right");
    EXPECT_EQ(chevronSymbol(Edge::right, false), "chevron.left");
    EXPECT_EQ(chevronSymbol(Edge::left, true), "chevron.left");
    EXPECT_EQ(chevronSymbol(Edge::above, false), "chevron.down");
    EXPECT_EQ(chevronSymbol(Edge::below, true), "chevron.down");
    EXPECT_EQ(chevronSymbol(Edge::free, false), "chevron.up");
}

} // namespace
} // namespace veltrip
