/*
 * Tests how stored lists behave when the value already under their key can't be read. The tests
 * plant raw values in the app-group suite, then go through the ShelfSets and SyncPresets load and
 * save calls and look at the suite and the log afterwards. A save over an unreadable value first
 * moves that value to a second key ending in ".unreadable" and logs one line; a save over a
 * readable or absent list leaves neither trace. The last test calls StoredList directly to check
 * what it reports with and without a suite.
 */
#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/StoredLists/ShelfSets.h"
#include "VeltripCore/StoredLists/StoredList.h"
#include "VeltripCore/StoredLists/SyncPresets.h"

#include "TempHome.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

class StoredListMend : public testing::TempHome {
protected:
    static DefaultsSuite::Data bytes(const std::string& text) {
        return DefaultsSuite::Data(text.begin(), text.end());
    }

    static std::size_t logLinesMentioning(const std::string& needle) {
        // Reads the log afresh on each call, so counts taken before and after a save can be
        // compared.
        const std::string log = readFile(VTLog::logFilePath());
        std::size_t count = 0;
        // The search resumes one character after the last hit, so overlapping hits would count
        // too.
        for (auto at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1))
            ++count;
        return count;
    }
};

TEST_F(StoredListMend, AnUnreadableListIsKeptAsideOnceBeforeTheFirstSave) {
    auto suite = Preferences::appGroupSuite();
    ASSERT_TRUE(suite.has_value());
    // One element lacks "updatedAt": the whole list reads as empty.
    const std::string stored = R"([{"id":"A","name":"Mine","paths":["/a"],"createdAt":1,"updatedAt":1},)"
                               R"({"id":"B","name":"Newer","paths":["/b"],"createdAt":1}])";
    // Planted directly in the suite, because a save through ShelfSets would write both dates for
    // each element.
    suite->set(ShelfSets::defaultsKey, bytes(stored));
    ASSERT_TRUE(ShelfSets::load().empty());

    ASSERT_TRUE(ShelfSets::save({ShelfSets::ShelfSet("C", "Fresh", {"/c"}, Date{}, Date{})}));
    // The copy must match byte for byte: element A is intact in it and could still be recovered,
    // although the load gave nothing.
    EXPECT_EQ(suite->data("shelfSets.unreadable"), bytes(stored));
    ASSERT_EQ(ShelfSets::load().size(), 1u);
    EXPECT_EQ(
        logLinesMentioning("stored list: shelfSets could not be read, kept it under shelfSets.unreadable"),
        1u);

    // The list now reads, so a second save replaces nothing kept aside and logs nothing more.
    ASSERT_TRUE(ShelfSets::save({}));
    // Still the first value, not the list holding "Fresh" that this save replaced.
    EXPECT_EQ(suite->data("shelfSets.unreadable"), bytes(stored));
    EXPECT_EQ(logLinesMentioning("kept it under shelfSets.unreadable"), 1u);
}

TEST_F(StoredListMend, AValueOfTheWrongKindIsKeptAsideToo) {
    auto suite = Preferences::appGroupSuite();
    ASSERT_TRUE(suite.has_value());
    // Stored as a string where the list expects data, so it fails on its kind before its content
    // matters.
    suite->set(SyncPresets::defaultsKey, std::string("not data"));
    ASSERT_TRUE(SyncPresets::save({}));
    EXPECT_EQ(suite->string("syncPresets.unreadable"), "not data");
    // An empty list is stored as the two bytes "[]"; the key is not removed.
    EXPECT_EQ(suite->data(SyncPresets::defaultsKey), bytes("[]"));
}

TEST_F(StoredListMend, AReadableOrAbsentListIsSimplyReplaced) {
    auto suite = Preferences::appGroupSuite();
    ASSERT_TRUE(suite.has_value());
    ASSERT_TRUE(ShelfSets::save({ShelfSets::ShelfSet("A", "One", {"/a"}, Date{}, Date{})}));
    ASSERT_TRUE(ShelfSets::save({}));
    EXPECT_FALSE(suite->contains("shelfSets.unreadable"));
    // A missing log file is the strongest check here: not one line was written by either save.
    EXPECT_FALSE(exists(VTLog::logFilePath()));
}

TEST_F(StoredListMend, WriteReportsWhetherTheListWasStored) {
    EXPECT_TRUE(StoredList::write("someList", "[]", [](std::string_view) { return true; }));
    EXPECT_EQ(StoredList::read("someList"), "[]");
    // From here on no suite is available, so the write fails and even the "[]" stored above can't
    // be read back.
    setenv("VELTRIP_NO_GROUP_CONTAINER", "1", 1);
    EXPECT_FALSE(StoredList::write("someList", "[1]", [](std::string_view) { return true; }));
    EXPECT_FALSE(StoredList::read("someList").has_value());
}

} // namespace
} // namespace veltrip
