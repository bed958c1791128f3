/*
 * Checks rename presets from the sentence that describes a transform to the list as it is stored.
 * The first tests work on values alone: the list edits take a list, a time and, for saving, an id
 * maker, and answer a new list that can be compared whole. The stored form is then checked as
 * exact JSON text. The fixture tests at the end go through the app group's preferences, where save
 * and load must agree and text of the wrong shape must read as an empty list.
 */
#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/StoredLists/RenamePresets.h"

#include "TempHome.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using BatchRename::ExtensionCase;
using BatchRename::Transform;
using RenamePresets::RenamePreset;

// Two different times show which dates an edit touched: earlier must survive where a date is kept,
// and now must appear where one is set.
const Date earlier{10.5};
const Date now{7200.25};

// Sets the fields directly, so blank and padded names reach the function under test as written.
// Both dates are earlier, so two presets made with the same arguments compare equal.
RenamePreset raw(std::string id, std::string name, Transform transform = Transform::CleanupWhitespace{}) {
    RenamePreset preset;
    preset.id = std::move(id);
    preset.name = std::move(name);
    preset.transform = std::move(transform);
    preset.createdAt = earlier;
    preset.updatedAt = earlier;
    return preset;
}

TEST(RenamePresets, Describe) {
    // A custom name is trimmed, and a blank one falls back to the numbering text without its
    // separator. A prefix of one blank still counts; just an empty one is left out.
    const std::pair<Transform, std::string> cases[] = {
        {Transform::CustomName{" Trip ", " - ", 1, 2},
         R"(Name "Trip" then number from 1 (pad 2, separator " - "))"},
        {Transform::CustomName{"   ", "-", 1, 2}, "Number from 1 (pad 2)"},
        {Transform::FindReplace{"Screenshot ", ""}, R"(Replace "Screenshot " with "")"},
        {Transform::PrefixSuffix{"a", "b"}, R"(Add prefix "a" and suffix "b")"},
        {Transform::PrefixSuffix{" ", ""}, R"(Add prefix " ")"},
        {Transform::PrefixSuffix{"", "-old"}, R"(Add suffix "-old")"},
        {Transform::PrefixSuffix{"", ""}, "Add prefix/suffix"},
        {Transform::Numbering{-3, 0, " "}, R"(Number from -3 (pad 0, separator " "))"},
        {Transform::NumberingReplace{4, 40}, "Number, replacing name, from 4 (pad 40)"},
        {Transform::ExtensionCaseChange{ExtensionCase::upper}, "Uppercase extension"},
        {Transform::ExtensionCaseChange{ExtensionCase::lower}, "Lowercase extension"},
        {Transform::DateToken{"_"}, R"(Prepend date (separator "_"))"},
        {Transform::CleanupWhitespace{}, "Clean up whitespace"},
    };
    for (const auto& [transform, expected] : cases)
        EXPECT_EQ(RenamePresets::describe(transform), expected);
}

TEST(RenamePresets, TheBuiltInPreset) {
    // Stops the test on a wrong size, because the next line indexes the list.
    ASSERT_EQ(RenamePresets::builtIns().size(), 1u);
    const RenamePreset& builtIn = RenamePresets::builtIns()[0];
    EXPECT_EQ(builtIn.id, "com.veltrip.builtin.screenshot");
    EXPECT_EQ(builtIn.name, "Clean Up Screenshot Names");
    EXPECT_EQ(builtIn.transform, Transform(Transform::FindReplace{"Screenshot ", ""}));
    EXPECT_EQ(builtIn.createdAt.unixSeconds(), 0);
    EXPECT_EQ(builtIn.updatedAt, builtIn.createdAt);
    // The summary is the same text that describe gives for this transform.
    EXPECT_EQ(builtIn.summary(), "Replace \"Screenshot \" with \"\"");
}

TEST(RenamePresets, NormalizeDropsBlankNamesWithoutReservingTheirIds) {
    // The blank "2" goes first, so the later "2" is no duplicate and stays, with " B " trimmed to
    // "B". Noting ids before dropping blanks would lose it.
    EXPECT_EQ(RenamePresets::normalize({raw("1", "A"), raw("2", "  "), raw("2", " B ")}),
              (std::vector<RenamePreset>{raw("1", "A"), raw("2", "B")}));
    // Of two presets with one id, the first stays.
    EXPECT_EQ(RenamePresets::normalize({raw("1", "A"), raw("1", "B")}),
              std::vector<RenamePreset>{raw("1", "A")});
    // Names differing only in letter case both stay.
    EXPECT_EQ(RenamePresets::normalize({raw("1", "a"), raw("2", "A")}).size(), 2u);
}

TEST(RenamePresets, SavingUpdatesAMatchingNameInPlaceOrAppends) {
    const std::vector<RenamePreset> list = {raw("A", "My Preset"), raw("B", "Other")};
    const Transform upper = Transform::ExtensionCaseChange{ExtensionCase::upper};

    // " my preset " matches "My Preset" after trimming and ignoring case. The id, the stored
    // spelling and createdAt stay; the transform and updatedAt change. The id maker fails the test
    // if it is called.
    const auto updated = RenamePresets::saving(" my preset ", upper, list, now, [] {
        ADD_FAILURE() << "no new id is needed";
        return std::string("X");
    });
    EXPECT_EQ(updated,
              (std::vector<RenamePreset>{RenamePreset("A", "My Preset", upper, earlier, now), list[1]}));

    const auto appended = RenamePresets::saving("New", upper, list, now, [] { return std::string("NEW"); });
    ASSERT_EQ(appended.size(), 3u);
    EXPECT_EQ(appended[2], RenamePreset("NEW", "New", upper, now, now));

    // A blank name saves nothing, yet the list still comes back normalized: " A " becomes "A" and
    // the blank "B" goes.
    EXPECT_EQ(RenamePresets::saving(" \t", upper, {raw("A", " A "), raw("B", "")}, now,
                                    [] { return std::string(); }),
              std::vector<RenamePreset>{raw("A", "A")});
}

TEST(RenamePresets, RenamingRefusesBlankAndTakenNames) {
    const std::vector<RenamePreset> list = {raw("X", "First"), raw("Y", "Second")};
    // A refusal answers the list unchanged, dates included. "SECOND" is taken by "Second", since
    // case is ignored.
    EXPECT_EQ(RenamePresets::renaming("X", "SECOND", list, now), list);
    EXPECT_EQ(RenamePresets::renaming("X", "   ", list, now), list);
    EXPECT_EQ(RenamePresets::renaming("missing", "Third", list, now), list);
    // "first " collides only with the preset's own name, so the change of case is allowed and the
    // name is stored trimmed.
    const auto renamed = RenamePresets::renaming("X", "first ", list, now);
    EXPECT_EQ(renamed[0], RenamePreset("X", "first", list[0].transform, earlier, now));
    EXPECT_EQ(RenamePresets::removing("X", list), std::vector<RenamePreset>{list[1]});
}

TEST(RenamePresets, ResolvePrefersTheBuiltInPreset) {
    // A user preset that carries the built-in id tells the two lookups apart: resolve answers the
    // built-in one, preset the user's.
    const std::vector<RenamePreset> users = {raw(RenamePresets::screenshotCleanupID, "Impostor"),
                                             raw("U", "Mine")};
    EXPECT_EQ(RenamePresets::resolve(RenamePresets::screenshotCleanupID, users),
              RenamePresets::builtIns()[0]);
    EXPECT_EQ(RenamePresets::resolve("U", users)->name, "Mine");
    EXPECT_FALSE(RenamePresets::resolve("nobody", users).has_value());
    EXPECT_EQ(RenamePresets::preset(RenamePresets::screenshotCleanupID, users)->name, "Impostor");
}

TEST(RenamePresets, StoredForm) {
    // The text is compared byte for byte, so key order and the date 2 written as 2.0 are part of
    // the format.
    const auto bytes = RenamePresets::jsonData(
        {RenamePreset("I", "Up", Transform::ExtensionCaseChange{ExtensionCase::upper}, Date{1.5}, Date{2})});
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(
        *bytes,
        R"([{"id":"I","name":"Up","transform":{"extensionCase":{"_0":{"upper":{}}}},"createdAt":1.5,"updatedAt":2.0}])");

    // Reading is looser than writing: keys come in another order, dates are whole numbers and the
    // unknown key "x" is ignored.
    const auto read = RenamePresets::fromJSONData(
        R"([{"transform":{"findReplace":{"replacement":"","find":"a"}},"updatedAt":2,"name":"N","id":"I","createdAt":1,"x":0}])");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, (std::vector<RenamePreset>{
                         RenamePreset("I", "N", Transform::FindReplace{"a", ""}, Date{1}, Date{2})}));
}

class RenamePresetsStore : public testing::TempHome {
protected:
    // Puts text under the key without going through save, so a test can store what save would not
    // write. ASSERT returns from the function it stands in, so this one must return void.
    static void store(const std::string& text) {
        auto suite = Preferences::appGroupSuite();
        ASSERT_TRUE(suite.has_value());
        suite->set(RenamePresets::defaultsKey, DefaultsSuite::Data(text.begin(), text.end()));
    }
};

TEST_F(RenamePresetsStore, SaveThenLoadRoundTripsEveryTransform) {
    // Fractional and negative dates, a slash and quotes show whether numbers and escapes survive
    // the trip through JSON.
    const std::vector<RenamePreset> list = {
        RenamePreset("1", "Name", Transform::CustomName{"Trip", " ", 1, 2}, Date{0.1},
                     Date{123456789.123456}),
        RenamePreset("2", "Find", Transform::FindReplace{"a/b", "\"c\""}, Date{-1}, Date{1}),
        RenamePreset("3", "Fix", Transform::PrefixSuffix{"p", "s"}, Date{}, Date{}),
        RenamePreset("4", "Num", Transform::Numbering{-3, 4, " - "}, Date{}, Date{}),
        RenamePreset("5", "Rep", Transform::NumberingReplace{1, 2}, Date{}, Date{}),
        RenamePreset("6", "Ext", Transform::ExtensionCaseChange{ExtensionCase::lower}, Date{}, Date{}),
        RenamePreset("7", "Date", Transform::DateToken{"_"}, Date{}, Date{}),
        RenamePreset("8", "Clean", Transform::CleanupWhitespace{}, Date{}, Date{}),
    };
    ASSERT_TRUE(RenamePresets::save(list));
    EXPECT_EQ(RenamePresets::load(), list);
    // No list is passed here, so the preset comes from the one just saved.
    EXPECT_EQ(RenamePresets::resolve("4")->name, "Num");
}

TEST_F(RenamePresetsStore, UnreadableStoredListsLoadEmpty) {
    // Valid JSON, but its elements are numbers and not presets.
    store("[1, 2]");
    EXPECT_TRUE(RenamePresets::load().empty());
    // The separator is missing, and that alone makes the list unreadable: the same text with an
    // empty separator, below, loads one preset.
    store(
        R"([{"id":"A","name":"N","transform":{"numbering":{"start":1,"padding":2}},"createdAt":1,"updatedAt":1}])");
    EXPECT_TRUE(RenamePresets::load().empty());
    store(
        R"([{"id":"A","name":"N","transform":{"numbering":{"start":1,"padding":2,"separator":""}},"createdAt":1,"updatedAt":1}])");
    EXPECT_EQ(RenamePresets::load().size(), 1u);
}

} // namespace
} // namespace veltrip
