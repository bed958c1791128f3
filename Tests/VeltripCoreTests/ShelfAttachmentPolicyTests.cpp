/*
 * Checks the shelf's attachment rules by value: each call gets its whole input as arguments, and
 * the boolean that comes back is compared, so no test depends on another. Two rules are tested
 * from tables, whose loops stream the row's inputs into the failure message.
 */
#include "VeltripCore/Shelf/ShelfAttachmentPolicy.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using namespace ShelfAttachmentPolicy;

TEST(ShelfAttachmentPolicy, FollowingStopsAfterTheIdleTicks) {
    // The pair 23 and 24 fixes where following ends: the 24th idle tick already stops it. With the
    // first argument true, even 1000 idle ticks do not.
    EXPECT_TRUE(shouldKeepFollowingMotion(false, 23, motionIdleTicksBeforeStop));
    EXPECT_FALSE(shouldKeepFollowingMotion(false, 24, motionIdleTicksBeforeStop));
    EXPECT_TRUE(shouldKeepFollowingMotion(true, 1000, motionIdleTicksBeforeStop));
}

TEST(ShelfAttachmentPolicy, ComingBack) {
    struct Case {
        AutoHideReason reason;
        bool wasOnScreen;
        long long items;
        bool comesBack;
    };
    // finderWindowGone needs a shelf that was on screen and at least one item, so counts of 0 and
    // -1 both stay away. finderPutAway comes back even with 0 items, but not when the shelf was
    // off screen.
    const Case cases[] = {
        {AutoHideReason::finderWindowGone, true, 0, false},
        {AutoHideReason::finderWindowGone, true, 1, true},
        {AutoHideReason::finderWindowGone, true, -1, false},
        {AutoHideReason::finderPutAway, true, 0, true},
        {AutoHideReason::finderPutAway, false, 5, false},
        {AutoHideReason::finderWindowGone, false, 5, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(comesBackWithFinder(c.reason, c.wasOnScreen, c.items), c.comesBack)
            << static_cast<int>(c.reason) << " " << c.wasOnScreen << " " << c.items;
}

TEST(ShelfAttachmentPolicy, AttachingAndTracking) {
    EXPECT_TRUE(canAttach(false, false, true));
    EXPECT_FALSE(canAttach(false, false, false));
    EXPECT_TRUE(canAttach(true, false, false));
    for (bool visible : {false, true})
        for (bool allowHidden : {false, true})
            EXPECT_FALSE(canAttach(visible, true, allowHidden));
    EXPECT_TRUE(canStartTracking(false));
    EXPECT_FALSE(canStartTracking(true));
    // Of the tested pairs, just true with false keeps tracking; changing either value tears it
    // down.
    EXPECT_FALSE(shouldTearDownTracking(true, false));
    EXPECT_TRUE(shouldTearDownTracking(false, false));
    EXPECT_TRUE(shouldTearDownTracking(true, true));
}

TEST(ShelfAttachmentPolicy, TheThirdMissInARowHidesOnlyInAnActiveContext) {
    EXPECT_FALSE(shouldHideAfterAttachFailure(2, true, allowedTransientAttachFailures));
    EXPECT_TRUE(shouldHideAfterAttachFailure(3, true, allowedTransientAttachFailures));
    EXPECT_FALSE(shouldHideAfterAttachFailure(3, false, allowedTransientAttachFailures));
}

TEST(ShelfAttachmentPolicy, HidingForAnActivatedApplication) {
    const std::string finder = "finder.id", helper = "helper.id";
    struct Case {
        std::optional<std::string> bundle;
        std::optional<std::string> top;
        bool finderVisible;
        bool hides;
    };
    // Hiding needs a known bundle that is neither finder nor helper, a known top name other than
    // the two passed in, and no visible Finder. The rows after the first each break one condition,
    // except the last, which hides.
    const Case cases[] = {
        {"other.app", "Other", false, true},       {std::nullopt, "Other", false, false},
        {finder, "Other", false, false},           {helper, "Other", false, false},
        {"other.app", std::nullopt, false, false}, {"other.app", "Other", true, false},
        {"other.app", "Finder", false, false},     {"other.app", "Veltrip", false, false},
        {"other.app", "finder", false, true}, // exact comparison
    };
    for (const auto& c : cases)
        EXPECT_EQ(shouldHideForActivatedApplication(c.bundle, c.top, c.finderVisible, finder, helper,
                                                    "Finder", "Veltrip"),
                  c.hides)
            << c.bundle.value_or("-") << " " << c.top.value_or("-") << " " << c.finderVisible;
}

} // namespace
} // namespace veltrip
