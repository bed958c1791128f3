/*
 * Checks the rules that decide when a window is put back on a desktop and what a flip does. They
 * are plain functions of flags and a repair count, so no window is needed. The count links two of
 * them: needsRepair refuses once it has reached one, and repairsAfterPutBack sets it to zero after
 * a success, which allows a later repair.
 */
#include "VeltripCore/Windows/WindowSpaceRule.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

TEST(WindowSpaceRule, RepairsOnlyAShownWindowThatIsDrawnNowhereAndOnNoSpace) {
    struct Case {
        bool visible, miniaturized, onScreen, onAnySpace;
        int repairs;
        bool expected;
    };
    // The first row is the only state that calls for a repair; the rows from the third on differ
    // from it in one value each.
    const Case cases[] = {
        {true, false, false, false, 0, true},   // lost: repair
        {true, false, false, false, -1, true},  // a count below zero is still below the limit
        {true, false, false, false, 1, false},  // already repaired once, never seen since
        {true, false, true, false, 0, false},   // on screen
        {true, false, false, true, 0, false},   // on another desktop, which is where it belongs
        {false, false, false, false, 0, false}, // hidden
        {true, true, false, false, 0, false},   // minimised
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            WindowSpaceRule::needsRepair(c.visible, c.miniaturized, c.onScreen, c.onAnySpace, c.repairs),
            c.expected)
            << c.visible << c.miniaturized << c.onScreen << c.onAnySpace << " repairs=" << c.repairs;
    }
}

TEST(WindowSpaceRule, FlipsToTheOppositeOfWhatTheWindowDoesNow) {
    EXPECT_EQ(WindowSpaceRule::flip(true), WindowSpaceRule::Flip::leaveEverySpace);
    EXPECT_EQ(WindowSpaceRule::flip(false), WindowSpaceRule::Flip::joinEverySpace);
    EXPECT_EQ(toString(WindowSpaceRule::Flip::joinEverySpace), "joinEverySpace");
    EXPECT_EQ(toString(WindowSpaceRule::Flip::leaveEverySpace), "leaveEverySpace");
    EXPECT_EQ(fromString<WindowSpaceRule::Flip>("leaveEverySpace"), WindowSpaceRule::Flip::leaveEverySpace);
    EXPECT_EQ(fromString<WindowSpaceRule::Flip>("LeaveEverySpace"), std::nullopt);
}

TEST(WindowSpaceRule, ClearsTheCountOnlyWhenThePutBackWorked) {
    EXPECT_EQ(WindowSpaceRule::repairsAfterPutBack(true, 1), 0);
    // A failed put-back leaves the count as it was, neither cleared nor raised, so a window
    // already repaired once is not tried again and again.
    EXPECT_EQ(WindowSpaceRule::repairsAfterPutBack(false, 1), 1);
    EXPECT_EQ(WindowSpaceRule::repairsAfterPutBack(false, 0), 0);
}

} // namespace
} // namespace veltrip
