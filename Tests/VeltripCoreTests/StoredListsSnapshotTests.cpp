/*
 * Checks that one snapshot of the app-group suite gives a consistent view of several stored lists
 * while the live suite changes. The test fills the lists and one preference, takes the snapshot,
 * records what the live loads return, then overwrites everything it stored. Loads given the
 * snapshot must still match the recorded values, while loads without an argument must see the new
 * state. The order matters: the snapshot has to come after the first round of saves and before the
 * second.
 */
#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Destinations/LastTransfer.h"
#include "VeltripCore/StoredLists/RenamePresets.h"
#include "VeltripCore/StoredLists/ShelfSets.h"
#include "VeltripCore/StoredLists/SyncPresets.h"

#include "TempHome.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

class StoredListsSnapshotTest : public testing::TempHome {};

// The menu program reads every list of one menu from one snapshot of the suite: what the app writes
// meanwhile shows in the next menu, never half in this one.
TEST_F(StoredListsSnapshotTest, EveryListReadsAsItStoodWhenTheSnapshotWasTaken) {
    // One fixed date for the records that take one, so nothing in them depends on the clock.
    const Date then(700000000.0);
    ASSERT_TRUE(Favorites::saveRecords({{"f1", "", "/data/First"}}));
    ASSERT_TRUE(Favorites::saveRecents({{"r1", "", "/data/Recent"}}));
    // Three paths go in and two remain: "/data/a/" equals "/data/a" once its trailing slash is
    // dropped, and " /data/b " loses its spaces.
    ASSERT_TRUE(ShelfSets::save(
        {ShelfSets::ShelfSet("s1", "Set", {"/data/a", "/data/a/", " /data/b "}, then, then)}));
    // The id comes from a callback, which lets the test fix it as "p1" instead of getting a
    // generated one.
    ASSERT_TRUE(RenamePresets::save(RenamePresets::saving(
        "Mine", BatchRename::Transform::PrefixSuffix{"x", ""}, {}, then, [] { return std::string("p1"); })));
    ASSERT_TRUE(SyncPresets::save(
        SyncPresets::saving("Sync", "/data/from", "/data/to", {}, then, [] { return std::string("y1"); })));
    ASSERT_TRUE(LastTransfer::save(LastTransfer::makeRecord(FileOpKind::copy, "/data/First")));
    Preferences::setOpenAppAvailability(OpenAppAvailability{true, true, false});

    const auto suite = Preferences::appGroupSuite();
    ASSERT_TRUE(suite);
    const std::optional<DefaultsSuite> snapshot = suite->snapshot();
    // Read from the live suite, but nothing is written between the snapshot and these loads, so
    // both hold the same state.
    const auto recordsThen = Favorites::loadRecords();
    const auto recentsThen = Favorites::loadRecents();
    const auto setsThen = ShelfSets::load();
    const auto renameThen = RenamePresets::load();
    const auto syncThen = SyncPresets::load();
    const auto lastThen = LastTransfer::load();
    // Must be an ASSERT: the next line indexes element 0, which would be out of bounds in an empty
    // list.
    ASSERT_EQ(setsThen.size(), 1u);
    EXPECT_EQ(setsThen[0].paths, (std::vector<std::string>{"/data/a", "/data/b"}));

    // Favorites get another record instead of an empty list, so a later read can tell the live
    // list from a missing one.
    ASSERT_TRUE(Favorites::saveRecords({{"f2", "", "/data/Second"}}));
    ASSERT_TRUE(Favorites::saveRecents({}));
    ASSERT_TRUE(ShelfSets::save({}));
    ASSERT_TRUE(RenamePresets::save({}));
    ASSERT_TRUE(SyncPresets::save({}));
    ASSERT_TRUE(LastTransfer::save(std::nullopt));
    Preferences::setOpenAppAvailability(std::nullopt);

    EXPECT_EQ(Favorites::loadRecords(snapshot), recordsThen);
    EXPECT_EQ(Favorites::loadRecents(snapshot), recentsThen);
    EXPECT_EQ(ShelfSets::load(snapshot), setsThen);
    EXPECT_EQ(RenamePresets::load(snapshot), renameThen);
    EXPECT_EQ(SyncPresets::load(snapshot), syncThen);
    EXPECT_EQ(LastTransfer::load(snapshot), lastThen);
    // Takes the suite itself, not the optional that the list loads accept, hence the dereference.
    EXPECT_EQ(Preferences::storedOpenAppAvailability(*snapshot), (OpenAppAvailability{true, true, false}));

    // Proves that the second round of saves took effect; without it the comparisons above would
    // also pass if nothing had changed.
    EXPECT_NE(Favorites::loadRecords(), recordsThen);
    EXPECT_TRUE(ShelfSets::load().empty());
    EXPECT_FALSE(LastTransfer::load());
    EXPECT_FALSE(Preferences::storedOpenAppAvailability());

    // Without the app-group suite every list reads as empty, snapshot or not.
    const std::optional<DefaultsSuite> none;
    EXPECT_TRUE(ShelfSets::load(none).empty());
    // The live suite holds "f2" at this point, so an empty result shows that an empty optional
    // does not fall back to the live suite.
    EXPECT_TRUE(Favorites::loadRecords(none).empty());
    EXPECT_FALSE(LastTransfer::load(none));
}

} // namespace
} // namespace veltrip
