/*
 * Checks named sets of paths: cleaning them, editing a list, planning a reopen, and reading,
 * writing and storing the list. The editing functions take a list and return a new one, and saving
 * also takes its time and id source as arguments, so results can be compared exactly. A stored
 * list is decoded and then normalised; the menu's summaries take a shorter way and must agree with
 * that result. Tests on the fixture go through the preferences suite.
 */
#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/StoredLists/ShelfSets.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <set>

namespace veltrip {
namespace {

using ShelfSets::ShelfSet;

// This differs from now, so a result shows which of its dates an edit has touched.
const Date earlier{100.5};
const Date now{2000.25};

std::function<std::string()> ids(std::vector<std::string> queue) {
    // The queue is shared because a std::function can be copied, and the copies must carry on from
    // the same place. Calling front on an empty vector is undefined, so ids({}) suits just those
    // tests where no id is asked for.
    auto shared = std::make_shared<std::vector<std::string>>(std::move(queue));
    return [shared] {
        std::string next = shared->front();
        shared->erase(shared->begin());
        return next;
    };
}

// Fills the fields one by one instead of using the constructor that trims and cleans, so a test
// can hold sets as untidy as it likes.
ShelfSet raw(std::string id, std::string name, std::vector<std::string> paths) {
    ShelfSet set;
    set.id = std::move(id);
    set.name = std::move(name);
    set.paths = std::move(paths);
    set.createdAt = earlier;
    set.updatedAt = earlier;
    return set;
}

TEST(ShelfSets, NormalizePathsTrimsStripsAndDropsRepeats) {
    // Paths are trimmed and stripped before they are compared, so "/a/", "/a" and " /a " count as
    // one. A path made of slashes alone shrinks to "/" instead of being dropped with the blanks.
    EXPECT_EQ(ShelfSets::normalizePaths({"/a/", "/a", " /a ", "", "  ", "/", "///", "/b//"}),
              (std::vector<std::string>{"/a", "/", "/b"}));
}

TEST(ShelfSets, InitializerTrimsTheNameAndCleansPaths) {
    ShelfSet set("ID", "  Trip \n", {" /x/ ", "/x"}, earlier, now);
    EXPECT_EQ(set.id, "ID");
    EXPECT_EQ(set.name, "Trip");
    EXPECT_EQ(set.paths, std::vector<std::string>{"/x"});
    EXPECT_EQ(set.createdAt, earlier);
    EXPECT_EQ(set.updatedAt, now);
}

TEST(ShelfSets, NormalizeDropsBlankAndEmptySetsWithoutReservingTheirIds) {
    const std::vector<ShelfSet> stored = {
        raw("1", " ", {"/a"}),        // blank name: dropped, id 1 stays free
        raw("2", "Empty", {" ", ""}), // no usable path: dropped, id 2 stays free
        raw("1", " First ", {"/b/"}), raw("2", "Second", {"/c"}),
        raw("1", "Repeat", {"/d"}), // id already kept
    };
    const auto sets = ShelfSets::normalize(stored);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0], ShelfSet("1", "First", {"/b"}, earlier, earlier));
    EXPECT_EQ(sets[1].id, "2");
    EXPECT_EQ(sets[1].name, "Second");
    // The search runs on the normalised list: the first stored entry with id 2 is the dropped
    // "Empty", yet "Second" is found.
    EXPECT_EQ(ShelfSets::set("2", stored)->name, "Second");
    EXPECT_FALSE(ShelfSets::set("3", stored).has_value());
}

TEST(ShelfSets, SavingAppendsANewSet) {
    const auto sets = ShelfSets::saving(" Trip ", {"/p/1", "/p/2/"}, {}, now, ids({"NEW"}));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], ShelfSet("NEW", "Trip", {"/p/1", "/p/2"}, now, now));
}

TEST(ShelfSets, SavingAnExistingNameIgnoringCaseUpdatesInPlace) {
    const std::vector<ShelfSet> list = {raw("A", "Photos", {"/old"}), raw("B", "Other", {"/o"})};
    // "photos " is trimmed and matched without regard to case. The set keeps its id, its spelling,
    // its creation date and its place in the list, while the new paths replace the old ones
    // instead of joining them. No id is taken, which is why the queue may be empty.
    const auto sets = ShelfSets::saving("photos ", {"/new"}, list, now, ids({}));
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].id, "A");
    EXPECT_EQ(sets[0].name, "Photos");
    EXPECT_EQ(sets[0].paths, std::vector<std::string>{"/new"});
    EXPECT_EQ(sets[0].createdAt, earlier);
    EXPECT_EQ(sets[0].updatedAt, now);
    EXPECT_EQ(sets[1], list[1]);
}

TEST(ShelfSets, SavingABlankNameOrNoPathsReturnsTheNormalisedList) {
    // A needs trimming and B has a blank name, so the normalised list can be told apart from the
    // one passed in.
    const std::vector<ShelfSet> list = {raw("A", " A ", {"/a/"}), raw("B", "", {"/b"})};
    const auto normalized = ShelfSets::normalize(list);
    ASSERT_EQ(normalized.size(), 1u);
    EXPECT_EQ(ShelfSets::saving("  ", {"/x"}, list, now, ids({"NEW"})), normalized);
    EXPECT_EQ(ShelfSets::saving("Name", {" ", ""}, list, now, ids({"NEW"})), normalized);
}

TEST(ShelfSets, RenamingRefusesBlankAndTakenNames) {
    const std::vector<ShelfSet> list = {raw("A", "Alpha", {"/a"}), raw("B", "Beta", {"/b"})};
    // Names are compared without regard to case, so BETA collides with B's Beta. An unknown id
    // such as Z also changes nothing; the caller can tell a refusal by the unchanged list.
    EXPECT_EQ(ShelfSets::renaming("A", "BETA", list, now), list);
    EXPECT_EQ(ShelfSets::renaming("A", "  ", list, now), list);
    EXPECT_EQ(ShelfSets::renaming("Z", "Gamma", list, now), list);

    // A set's own name does not count as taken, so a change of case goes through. It moves
    // updatedAt and leaves createdAt alone.
    const auto recased = ShelfSets::renaming("A", " ALPHA ", list, now);
    EXPECT_EQ(recased[0], ShelfSet("A", "ALPHA", {"/a"}, earlier, now));
    EXPECT_EQ(recased[1], list[1]);
}

TEST(ShelfSets, RemovingDropsTheIdFromTheNormalisedList) {
    const std::vector<ShelfSet> list = {raw("A", "Alpha", {"/a"}), raw("B", " ", {"/b"}),
                                        raw("C", "C", {"/c"})};
    // B goes as well, though its id was not given, because its blank name fails normalising.
    const auto sets = ShelfSets::removing("A", list);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].id, "C");
    EXPECT_EQ(ShelfSets::removing("missing", list), ShelfSets::normalize(list));
}

TEST(ShelfSets, StatusSplitsPresentAndMissingPaths) {
    const std::set<std::string> existing = {"/here", "/also"};
    const ShelfSet set = raw("A", "Work", {"/here", "/gone/", "/also"});
    // Paths are cleaned here too: the raw set holds "/gone/", and the status lists "/gone".
    const auto status = ShelfSets::status(set, [&](const std::string& p) { return existing.count(p) > 0; });
    EXPECT_EQ(status.presentPaths, (std::vector<std::string>{"/here", "/also"}));
    EXPECT_EQ(status.missingPaths, std::vector<std::string>{"/gone"});
    EXPECT_EQ(status.totalCount(), 3u);
    EXPECT_EQ(status.logLine(), "shelf set: status name=Work present=2 missing=1");
}

TEST(ShelfSets, ReopenPlanOpensFoldersRevealsFilesAndListsMissingPaths) {
    const std::set<std::string> folders = {"/folder"};
    const std::set<std::string> existing = {"/folder", "/file"};
    // Records which paths the folder question reaches. A missing path must be sorted out by the
    // existence test first, so /gone never shows up in this list.
    std::vector<std::string> askedIsDirectory;
    const auto exists = [&](const std::string& p) { return existing.count(p) > 0; };
    const auto isDirectory = [&](const std::string& p) {
        askedIsDirectory.push_back(p);
        return folders.count(p) > 0;
    };

    const auto plan =
        ShelfSets::reopenPlan(raw("A", "Mixed", {"/gone", "/file", "/folder/"}), exists, isDirectory);
    EXPECT_EQ(plan, (ShelfSets::ReopenPlan{{"/folder"}, {"/file"}, {"/gone"}}));
    EXPECT_FALSE(plan.isEmpty());
    EXPECT_EQ(plan.logLine(), "shelf set: reopen open=1 reveal=1 missing=1");
    EXPECT_EQ(askedIsDirectory, (std::vector<std::string>{"/file", "/folder"}));

    // A plan counts as empty when there is nothing to open or reveal; missing paths alone do not
    // fill it.
    const auto onlyMissing = ShelfSets::reopenPlan(raw("B", "Gone", {"/x", "/y"}), exists, isDirectory);
    EXPECT_TRUE(onlyMissing.isEmpty());
    EXPECT_EQ(onlyMissing.logLine(), "shelf set: reopen open=0 reveal=0 missing=2");
}

TEST(ShelfSets, ReadsTheStoredFormInAnyKeyOrder) {
    // Members are found by name, unknown ones are skipped, and the JSON escape \/ reads as a plain
    // slash.
    const auto sets = ShelfSets::fromJSONData(
        R"([{"updatedAt":20.5,"paths":["\/a\/b","/c"],"name":"N","createdAt":10,"id":"X","extra":1}])");
    ASSERT_TRUE(sets.has_value());
    ASSERT_EQ(sets->size(), 1u);
    EXPECT_EQ((*sets)[0].id, "X");
    EXPECT_EQ((*sets)[0].name, "N");
    EXPECT_EQ((*sets)[0].createdAt, Date{10});
    EXPECT_EQ((*sets)[0].updatedAt, Date{20.5});
    EXPECT_EQ((*sets)[0].paths, (std::vector<std::string>{"/a/b", "/c"}));

    // A missing member, a wrong type or a wrong outer shape makes the whole read fail with
    // nullopt, which stays distinct from an empty list.
    for (const char* bad :
         {R"([{"id":"X","name":"N","paths":["/a"],"createdAt":1}])",
          R"([{"id":"X","name":"N","paths":"/a","createdAt":1,"updatedAt":2}])",
          R"([{"id":1,"name":"N","paths":["/a"],"createdAt":1,"updatedAt":2}])", R"({"id":"X"})", "not json"})
        EXPECT_FALSE(ShelfSets::fromJSONData(bad).has_value()) << bad;
}

// The menu's summaries are read without decoding the list; every stored text must sum up to exactly
// what decoding and normalising it give, including the texts that do not decode at all.
TEST(ShelfSets, SummariesFromTheStoredBytesAreThoseOfTheLoadedSets) {
    const std::string dates = R"("createdAt":1,"updatedAt":2.5)";
    // Takes ready-made JSON fragments, quotes included, so a case can use escapes inside its
    // strings.
    const auto set = [&](const std::string& id, const std::string& name, const std::string& paths) {
        return R"({"id":)" + id + R"(,"name":)" + name + R"(,"paths":)" + paths + "," + dates + "}";
    };
    // The checks after the loop pick entries 2, 3 and 4 by index, so new texts belong after those.
    // The invalid byte 0xff sits in an ordinary literal because a raw one would keep the backslash
    // as text.
    const std::vector<std::string> texts = {
        "[]",
        "[" + set(R"("A")", R"("One")", R"(["/a","/b"])") + "]",
        // Cleaned paths: trimmed, trailing slashes gone, repeats and blanks dropped, "/" kept.
        "[" + set(R"("A")", R"(" One ")", R"(["/a/"," /a","/a//","\t/b\n","","  ","/","//","/\u00e9 "])") +
            "]",
        // Dropped sets claim no id; a later set with a taken id goes.
        "[" + set(R"("A")", R"(" ")", R"(["/x"])") + "," + set(R"("A")", R"("First")", R"(["/a/"])") + "," +
            set(R"("A")", R"("Second")", R"(["/b"])") + "," + set(R"("B")", R"("Empty")", R"([" "])") + "," +
            set(R"("C")", R"("Third")", R"(["\/c\/d","/c/d"])") + "]",
        // Members in any order, others ignored whatever they hold, the last of a repeated member counts.
        R"([{"paths":["/a"],"extra":{"paths":[1],"id":null},"updatedAt":3,"name":"N","id":"X","createdAt":1,)"
        R"("more":[[1],{"a":[]}],"paths":["/p","/q","/p/"],"name":5,"name":"M"}])",
        R"([{"id":"X","name":"N","paths":7,"paths":["/a"],"createdAt":1,"updatedAt":2}])",
        // Anything that does not decode spoils the whole list.
        R"([{"id":"X","name":"N","paths":["/a"],"createdAt":1,"updatedAt":2},)"
        R"({"id":"Y","name":"N","paths":["/a"],"createdAt":1}])",
        R"([{"id":"X","name":"N","paths":["/a"],"createdAt":1,"updatedAt":null}])",
        R"([{"id":"X","name":"N","paths":["/a"],"createdAt":true,"updatedAt":2}])",
        R"([{"id":"X","name":"N","paths":["/a"],"createdAt":"1","updatedAt":2}])",
        R"([{"id":null,"name":"N","paths":["/a"],"createdAt":1,"updatedAt":2}])",
        R"([{"id":"X","name":["N"],"paths":["/a"],"createdAt":1,"updatedAt":2}])",
        R"([{"id":"X","name":"N","paths":["/a",null],"createdAt":1,"updatedAt":2}])",
        R"([{"id":"X","name":"N","paths":["/a",["/b"]],"createdAt":1,"updatedAt":2}])",
        R"([{"id":"X","name":"N","paths":["/a",{"p":"/b"}],"createdAt":1,"updatedAt":2}])",
        R"([{"id":"X","name":"N","paths":{"p":"/a"},"createdAt":1,"updatedAt":2}])",
        R"([{"id":"X","name":"N","paths":["/a"],"createdAt":1,"updatedAt":2},"set"])",
        R"([{"id":"X","name":"N","paths":["/a"],"createdAt":1,"updatedAt":2},[]])",
        R"([{"id":"X","name":"N","paths":["/a"],"createdAt":1,"updatedAt":2},null])",
        R"([{"id":"X","name":"N","paths":["/a"],"createdAt":1,"updatedAt":2}] [])",
        R"({"id":"X","name":"N","paths":["/a"],"createdAt":1,"updatedAt":2})",
        R"([{"id":"X","name":"N","paths":["/a\ud800"],"createdAt":1,"updatedAt":2}])",
        "[{\"id\":\"X\",\"name\":\"N\xff\",\"paths\":[\"/a\"],\"createdAt\":1,\"updatedAt\":2}]",
        R"([{"id":"X","name":"N","paths":["/a"],"createdAt":1,"updatedAt":2})",
        "\"text\"",
        "",
    };
    for (const auto& text : texts) {
        const auto decoded = ShelfSets::fromJSONData(text);
        // A text that does not decode stands for an empty list, so the direct reader must return
        // no summaries for it, not those of the sets before the fault.
        const auto loaded = decoded ? ShelfSets::normalize(*decoded) : std::vector<ShelfSet>{};
        EXPECT_EQ(ShelfSets::summariesFromJSONData(text), ShelfSets::summaries(loaded)) << text;
    }
    // What the lists that read sum up to is what the menu shows.
    EXPECT_EQ(ShelfSets::summariesFromJSONData(texts[2]), (std::vector<ShelfSets::Summary>{{"A", "One", 4}}));
    // "First" takes id A because the blank-named set before it claimed none, and "Second" comes
    // too late. Third's two paths are the same /c/d, once with escaped slashes, so its count is 1.
    EXPECT_EQ(ShelfSets::summariesFromJSONData(texts[3]),
              (std::vector<ShelfSets::Summary>{{"A", "First", 1}, {"C", "Third", 1}}));
    // The last paths member counts: /p, /q and /p/ leave 2 paths. The name 5 does no harm because
    // "M" follows it.
    EXPECT_EQ(ShelfSets::summariesFromJSONData(texts[4]), (std::vector<ShelfSets::Summary>{{"X", "M", 2}}));
}

TEST(ShelfSets, WritesCompactJson) {
    const auto bytes = ShelfSets::jsonData({ShelfSet("X", "N", {"/a"}, Date{1.5}, Date{2})});
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, R"([{"id":"X","name":"N","paths":["/a"],"createdAt":1.5,"updatedAt":2.0}])");
    // JSON text has to be valid UTF-8, so one bad byte in a path makes the whole write fail.
    EXPECT_FALSE(ShelfSets::jsonData({raw("X", "N", {"/bad\xff"})}).has_value());
}

// The tests on this fixture rely on starting with nothing stored.
class ShelfSetsStore : public testing::TempHome {};

TEST_F(ShelfSetsStore, SaveThenLoadRoundTrips) {
    // These dates are exact in binary floating point, so equality after a trip through text is a
    // fair demand. The sets are already clean, so normalising on load changes nothing.
    const std::vector<ShelfSet> list = {ShelfSet("A", "One", {"/a", "/b"}, Date{12.125}, Date{99.875}),
                                        ShelfSet("B", "Two", {"/"}, Date{-3.5}, Date{7})};
    EXPECT_TRUE(ShelfSets::save(list));
    EXPECT_EQ(ShelfSets::load(), list);
}

TEST_F(ShelfSetsStore, LoadKeepsTheFirstOfEachIdAndDropsUnusableSets) {
    auto suite = Preferences::appGroupSuite();
    ASSERT_TRUE(suite.has_value());
    const std::string stored = R"([{"id":"A","name":" ","paths":["/x"],"createdAt":1,"updatedAt":1},)"
                               R"({"id":"A","name":"First","paths":["/a/"],"createdAt":1,"updatedAt":1},)"
                               R"({"id":"A","name":"Second","paths":["/b"],"createdAt":1,"updatedAt":1}])";
    // The bytes go straight into the suite, bypassing save, so that load itself has to drop the
    // blank-named set and the repeated id.
    suite->set(ShelfSets::defaultsKey, DefaultsSuite::Data(stored.begin(), stored.end()));
    const auto sets = ShelfSets::load();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], ShelfSet("A", "First", {"/a"}, Date{1}, Date{1}));
}

TEST_F(ShelfSetsStore, SummariesAreReadFromTheStoredList) {
    ASSERT_TRUE(ShelfSets::save({ShelfSet("A", "One", {"/a", "/b"}, Date{1}, Date{2}),
                                 ShelfSet("B", "Two", {"/c"}, Date{1}, Date{2})}));
    EXPECT_EQ(ShelfSets::loadSummaries(Preferences::appGroupSuite()),
              (std::vector<ShelfSets::Summary>{{"A", "One", 2}, {"B", "Two", 1}}));
    EXPECT_TRUE(ShelfSets::loadSummaries(std::nullopt).empty());
}

TEST_F(ShelfSetsStore, UnreadableOrMissingValuesLoadEmpty) {
    auto suite = Preferences::appGroupSuite();
    ASSERT_TRUE(suite.has_value());
    EXPECT_TRUE(ShelfSets::load().empty());
    const std::string broken = "[{";
    suite->set(ShelfSets::defaultsKey, DefaultsSuite::Data(broken.begin(), broken.end()));
    EXPECT_TRUE(ShelfSets::load().empty());
    // This stores a string instead of Data under the same key, and a value of that type also loads
    // as an empty list.
    suite->set(ShelfSets::defaultsKey, std::string("[]"));
    EXPECT_TRUE(ShelfSets::load().empty());
}

TEST_F(ShelfSetsStore, WithoutTheGroupSuiteNothingIsReadOrStored) {
    ASSERT_TRUE(ShelfSets::save({ShelfSet("A", "One", {"/a"}, Date{}, Date{})}));
    // While the variable is set, load finds nothing and save reports failure. The checks up to
    // unsetenv are EXPECT, since a failing ASSERT would leave the test at once and the variable
    // would stay set for later tests in this process.
    setenv("VELTRIP_NO_GROUP_CONTAINER", "1", 1);
    EXPECT_TRUE(ShelfSets::load().empty());
    EXPECT_FALSE(ShelfSets::save({ShelfSet("B", "Two", {"/b"}, Date{}, Date{})}));
    unsetenv("VELTRIP_NO_GROUP_CONTAINER");
    // A is still the one stored set, so the refused save neither replaced nor cleared the earlier
    // list.
    ASSERT_EQ(ShelfSets::load().size(), 1u);
    EXPECT_EQ(ShelfSets::load()[0].id, "A");
}

} // namespace
} // namespace veltrip
