/*
 * Covers sync presets, named pairs of a source and a target folder, from the rules for a valid
 * pair to the stored JSON. The editing functions tested here take a list and return a new one,
 * with the date and the id maker passed in, so most tests need no disk and no clock. The results
 * also show that lists are normalised on the way: invalid entries vanish even when the requested
 * change is refused. The last two tests go through the real suite and therefore use a temporary
 * home.
 */
#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/StoredLists/SyncPresets.h"

#include "TempHome.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using SyncPresets::SyncPreset;

// Two different dates let the tests tell a kept createdAt from a renewed updatedAt.
const Date earlier{50.5};
const Date now{900.75};

SyncPreset raw(std::string id, std::string name, std::string source, std::string target) {
    // Sets the fields one by one, because the constructor with arguments trims names and paths.
    // This way a list can hold untidy or invalid entries, as stored data might.
    SyncPreset preset;
    preset.id = std::move(id);
    preset.name = std::move(name);
    preset.sourcePath = std::move(source);
    preset.targetPath = std::move(target);
    preset.createdAt = earlier;
    preset.updatedAt = earlier;
    return preset;
}

TEST(SyncPresets, ValidPairs) {
    struct Case {
        std::string source, target;
        bool valid;
    };
    // Paths are compared after trimming spaces and trailing slashes, so " /x " and "/x" are one
    // folder. The root contains every other absolute path, which rules it out on either side.
    const Case cases[] = {
        {"/Users/a/Work", "/Volumes/Backup", true},
        {"/Users/a/Work/", "/Users/a/Work", false},
        {" /x ", "/x", false},
        {"", "/x", false},
        {"/x", "  ", false},
        {"/Users/a/Work", "/Users/a/work", true}, // letter case is significant
        // One folder inside the other would sync a folder into itself.
        {"/Users/a", "/Users/a/Backup", false},
        {"/Users/a/Backup/", "/Users/a", false},
        {"/", "/Volumes/Backup", false},
        {"/Volumes/Backup", "/", false},
        // Whole path components only: a shared prefix is not nesting.
        {"/Users/a/Work", "/Users/a/Work Copy", true},
        {"/Users/a/Work2", "/Users/a/Work", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SyncPresets::isValidPair(c.source, c.target), c.valid) << c.source << " | " << c.target;
}

TEST(SyncPresets, SummaryJoinsTheDefaultLabels) {
    const SyncPreset preset("ID", " Backup ", "/Users/a/Pictures/", " /Volumes/Backup", earlier, now);
    // The constructor has already trimmed the name and cleaned both paths, before summary or
    // isValid is called.
    EXPECT_EQ(preset.name, "Backup");
    EXPECT_EQ(preset.sourcePath, "/Users/a/Pictures");
    EXPECT_EQ(preset.targetPath, "/Volumes/Backup");
    EXPECT_EQ(preset.summary(), "Pictures \u2192 Backup");
    // An empty path is labelled "Destination" even on the source side, and the root, which has no
    // last component, is shown as "/".
    EXPECT_EQ(SyncPresets::describe("", "/"), "Destination \u2192 /");
    EXPECT_TRUE(preset.isValid());
}

TEST(SyncPresets, NormalizeDropsBlankNamesInvalidPairsAndRepeatedIds) {
    const std::vector<SyncPreset> stored = {
        raw("1", "  ", "/a", "/b"),        // blank name: dropped, id stays free
        raw("2", "Same", "/a/", "/a"),     // same folder: dropped, id stays free
        raw("3", "Nested", "/a", "/a/b"),  // nested: dropped
        raw("1", " One ", " /a/ ", "/b"),  // kept
        raw("2", "Two", "/c", "/d"),       // kept
        raw("1", "Duplicate", "/e", "/f"), // id taken
    };
    const auto presets = SyncPresets::normalize(stored);
    ASSERT_EQ(presets.size(), 2u);
    // The fourth row wins id "1": it comes after the dropped blank one and before "Duplicate". Its
    // name and paths come out trimmed.
    EXPECT_EQ(presets[0], SyncPreset("1", "One", "/a", "/b", earlier, earlier));
    EXPECT_EQ(presets[1].id, "2");
    // The lookup gets the raw list and still finds "Two", not the earlier "Same" with the same id,
    // so it works on the normalised list.
    EXPECT_EQ(SyncPresets::preset("2", stored)->name, "Two");
    EXPECT_FALSE(SyncPresets::preset("3", stored).has_value());
}

TEST(SyncPresets, SavingAnExistingNameIgnoringCaseUpdatesInPlace) {
    const std::vector<SyncPreset> list = {raw("A", "photos", "/p", "/q"), raw("B", "Other", "/o", "/t")};
    // "  Photos " is trimmed and matches "photos" ignoring case, so the entry is updated and the
    // id maker must stay unused. If it is called, ADD_FAILURE marks the test as failed.
    const auto presets = SyncPresets::saving("  Photos ", "/new/src", "/new/dst/", list, now, [] {
        ADD_FAILURE() << "no new id is needed";
        return std::string("X");
    });
    ASSERT_EQ(presets.size(), 2u);
    // Id, stored spelling and createdAt stay; the paths and updatedAt change.
    EXPECT_EQ(presets[0], SyncPreset("A", "photos", "/new/src", "/new/dst", earlier, now));
    EXPECT_EQ(presets[1], list[1]);
}

TEST(SyncPresets, SavingANewNameAppends) {
    const std::vector<SyncPreset> list = {raw("A", "First", "/p", "/q")};
    const auto presets =
        SyncPresets::saving("Second", "/s", "/t", list, now, [] { return std::string("NEW"); });
    ASSERT_EQ(presets.size(), 2u);
    // A new preset gets the same date for createdAt and updatedAt.
    EXPECT_EQ(presets[1], SyncPreset("NEW", "Second", "/s", "/t", now, now));
}

TEST(SyncPresets, SavingRefusesBlankNamesAndInvalidPairsButStillNormalises) {
    const std::vector<SyncPreset> list = {raw("A", "Good", "/p", "/q"), raw("B", "Bad", "/x", "/x/")};
    // "Bad" is dropped because "/x" and "/x/" are the same folder. The refused saves below must
    // return this shorter list, not the one passed in.
    const std::vector<SyncPreset> normalized = {list[0]};
    const auto noID = [] { return std::string("NEW"); };
    EXPECT_EQ(SyncPresets::saving("Name", "/Users/a/Work/", "/Users/a/Work", list, now, noID), normalized);
    EXPECT_EQ(SyncPresets::saving("Name", "/Users/a", "/Users/a/Work", list, now, noID), normalized);
    EXPECT_EQ(SyncPresets::saving("  ", "/s", "/t", list, now, noID), normalized);
    // Removing an id that isn't there follows the same rule: no error, but a normalised list.
    EXPECT_EQ(SyncPresets::removing("missing", list), normalized);
}

TEST(SyncPresets, RenamingAndRemoving) {
    const std::vector<SyncPreset> list = {raw("A", "Alpha", "/a", "/b"), raw("B", "Beta", "/c", "/d")};
    // "beta" clashes with preset B ignoring case, so the rename is refused and the dates stay
    // untouched.
    EXPECT_EQ(SyncPresets::renaming("A", "beta", list, now), list);
    EXPECT_EQ(SyncPresets::renaming("A", " ", list, now), list);
    // A preset may change the letter case of its own name, so the clash test has to leave out the
    // preset being renamed.
    const auto renamed = SyncPresets::renaming("A", "ALPHA", list, now);
    EXPECT_EQ(renamed[0], SyncPreset("A", "ALPHA", "/a", "/b", earlier, now));
    EXPECT_EQ(SyncPresets::removing("A", list), std::vector<SyncPreset>{list[1]});
}

TEST(SyncPresets, StoredForm) {
    const auto bytes = SyncPresets::jsonData({SyncPreset("I", "N", "/s", "/t", Date{1.25}, Date{3})});
    ASSERT_TRUE(bytes.has_value());
    // Key order and number form are fixed: a whole date is written as 3.0, not 3.
    EXPECT_EQ(
        *bytes,
        R"([{"id":"I","name":"N","sourcePath":"/s","targetPath":"/t","createdAt":1.25,"updatedAt":3.0}])");

    // Reading is looser than writing: keys may come in another order, 3 is accepted for 3.0, "\/"
    // is read as "/", and the unknown key "more" is ignored.
    const auto read = SyncPresets::fromJSONData(
        R"([{"targetPath":"\/t","updatedAt":3,"id":"I","sourcePath":"/s","name":"N","createdAt":1.25,"more":[]}])");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, (std::vector<SyncPreset>{SyncPreset("I", "N", "/s", "/t", Date{1.25}, Date{3})}));

    // The first element is complete, but the second lacks "updatedAt", and that fails the whole
    // list instead of skipping one entry.
    EXPECT_FALSE(
        SyncPresets::fromJSONData(
            R"([{"id":"I","name":"N","sourcePath":"/s","targetPath":"/t","createdAt":1.25,"updatedAt":3},)"
            R"({"id":"J","name":"M","sourcePath":"/s","targetPath":"/t","createdAt":1.25}])")
            .has_value());
}

class SyncPresetsStore : public testing::TempHome {};

TEST_F(SyncPresetsStore, SaveThenLoadKeepsValidPresets) {
    // Both dates are exact in binary, so they can be compared for equality after the trip through
    // JSON. The second preset has one folder on both sides and must not come back.
    const std::vector<SyncPreset> list = {SyncPreset("A", "One", "/a", "/b", Date{0.125}, Date{1e9 + 0.5}),
                                          raw("B", "Two", "/same", "/same")};
    ASSERT_TRUE(SyncPresets::save(list));
    EXPECT_EQ(SyncPresets::load(), std::vector<SyncPreset>{list[0]});
}

TEST_F(SyncPresetsStore, OneBadElementLoadsEmpty) {
    auto suite = Preferences::appGroupSuite();
    ASSERT_TRUE(suite.has_value());
    // "updatedAt" is absent. Unlike an invalid pair, which is dropped alone, an element that can't
    // be decoded empties the list.
    const std::string stored = R"([{"id":"A","name":"N","sourcePath":"/s","targetPath":"/t","createdAt":1}])";
    suite->set(SyncPresets::defaultsKey, DefaultsSuite::Data(stored.begin(), stored.end()));
    EXPECT_TRUE(SyncPresets::load().empty());
}

} // namespace
} // namespace veltrip
