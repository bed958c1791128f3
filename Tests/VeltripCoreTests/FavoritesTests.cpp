/*
 * Checks the favourites and recents lists in two layers. The first tests hand lists of records to
 * functions that return new lists, so they need no stored state. The FavoritesStore tests then
 * save, load and seed through the preferences suite, where records, recents and an older plain
 * path list live under separate keys. Records and path list are written together, and the path
 * list is what loading falls back to when the records are empty or do not read. Several store
 * tests write raw JSON first, to reach states that saving would not produce.
 */
#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Destinations/Favorites.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sys/stat.h>

namespace veltrip {
namespace {

using Favorites::Destination;

// Keeps the list's order, so comparing the result checks the order as well as the content.
std::vector<std::string> pathsOf(const std::vector<Destination>& list) {
    std::vector<std::string> paths;
    for (const auto& record : list)
        paths.push_back(record.path);
    return paths;
}

std::vector<std::string> labelsOf(const std::vector<Destination>& list) {
    std::vector<std::string> labels;
    for (const auto& record : list)
        labels.push_back(record.label);
    return labels;
}

// Makes predictable IDs: the first call gives NEW-1, the next NEW-2. The count sits behind a
// shared pointer so that copies of the returned function go on counting together instead of each
// starting again.
Favorites::IDMaker counter() {
    auto next = std::make_shared<int>(0);
    return [next] { return "NEW-" + std::to_string(++*next); };
}

// A label that is blank or is the raw iCloud folder name is replaced by the default label of the
// path. In the third case that gives Notes, because the label is judged apart from the path; only
// the last case has the cloud folder as its path.
TEST(Favorites, DisplayLabelFallsBackForBlankAndCloudLabels) {
    EXPECT_EQ((Destination{"1", "  Work  ", "/w"}.displayLabel()), "Work");
    EXPECT_EQ((Destination{"1", " \n", "/home/a/Music"}.displayLabel()), "Music");
    EXPECT_EQ((Destination{"1", "com~apple~CloudDocs", "/home/a/Notes"}.displayLabel()), "Notes");
    EXPECT_EQ((Destination{"1", "", "/home/com~apple~CloudDocs/"}.displayLabel()), "iCloud Drive");
}

// The ID is an opaque key, so even its blanks survive while label and path are trimmed.
TEST(Favorites, MakeCleansLabelAndPathButKeepsTheID) {
    EXPECT_EQ(Destination::make(" id ", "  Label ", " /a/b/ "), (Destination{" id ", "Label", "/a/b"}));
}

// Paths are compared after cleaning, so B counts as a repeat of A and is dropped although its
// label differs. C goes because its path is blank, D takes its label from the path, and the root
// in E keeps its slash.
TEST(Favorites, NormalizeRecordsKeepsTheFirstOfEachPathAndFillsLabels) {
    const std::vector<Destination> raw = {
        {"A", " Docs ", "/home/a/Docs"},
        {"B", "Other", "/home/a/Docs/"},
        {"C", "Blank", "   "},
        {"D", "", "/home/a/Music//"},
        {"E", "x", "/"},
    };
    const std::vector<Destination> expected = {
        {"A", "Docs", "/home/a/Docs"},
        {"D", "Music", "/home/a/Music"},
        {"E", "x", "/"},
    };
    EXPECT_EQ(Favorites::normalizeRecords(raw), expected);
    EXPECT_EQ(Favorites::normalize({" /a/ ", "/a", "", "/b"}), (std::vector<std::string>{"/a", "/b"}));
}

// Four inputs give two records: the first two are the same folder and the last is blank. Fresh IDs
// cannot be known beforehand, so only their length and their difference are checked.
TEST(Favorites, RecordsFromPathsGetFreshIDsAndDefaultLabels) {
    const auto made = Favorites::records({"/x/One/", "/x/One", "/x/Two", " "});
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(pathsOf(made), (std::vector<std::string>{"/x/One", "/x/Two"}));
    EXPECT_EQ(labelsOf(made), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(made[0].id.size(), 36u);
    EXPECT_NE(made[0].id, made[1].id);
}

// The lookup does not clean the list, so the index counts records as given and the trailing slash
// comes back. An index below zero or past the end gives no path.
TEST(Favorites, PathAtIndexUsesTheListAsGiven) {
    const std::vector<Destination> list = {{"1", "a", "/a/"}, {"2", "b", "/b"}};
    EXPECT_EQ(Favorites::path(0, list), "/a/");
    EXPECT_EQ(Favorites::path(1, list), "/b");
    EXPECT_EQ(Favorites::path(2, list), std::nullopt);
    EXPECT_EQ(Favorites::path(-1, list), std::nullopt);
    const std::vector<std::string> paths = {"/p"};
    EXPECT_EQ(Favorites::path(0, paths), "/p");
    EXPECT_EQ(Favorites::path(1, paths), std::nullopt);
}

// A folder already in the list, compared without its trailing slash, and a blank path both return
// the list unchanged. A new folder goes to the end, cleaned and labelled, and leaves the earlier
// records as they were.
TEST(Favorites, AddAppendsOnlyNewNonEmptyFolders) {
    const std::vector<Destination> list = {{"A", "Docs", "/home/a/Docs"}};
    EXPECT_EQ(Favorites::addFavorite("/home/a/Docs/", list), list);
    EXPECT_EQ(Favorites::addFavorite("  ", list), list);
    const auto grown = Favorites::addFavorite(" /home/a/Music/ ", list);
    ASSERT_EQ(grown.size(), 2u);
    EXPECT_EQ(grown[0], list[0]);
    EXPECT_EQ(grown[1].path, "/home/a/Music");
    EXPECT_EQ(grown[1].label, "Music");
    EXPECT_EQ(grown[1].id.size(), 36u);
}

// A blank new label does not clear the old one but resets it to the last component of the path. An
// ID that is not in the list changes nothing.
TEST(Favorites, RenameTrimsAndFallsBackToTheDefaultLabel) {
    const std::vector<Destination> list = {{"A", "Docs", "/home/a/Docs"}, {"B", "Music", "/m/Music"}};
    EXPECT_EQ(labelsOf(Favorites::renameFavorite("B", "  Tunes ", list)),
              (std::vector<std::string>{"Docs", "Tunes"}));
    EXPECT_EQ(labelsOf(Favorites::renameFavorite("A", " ", list)),
              (std::vector<std::string>{"Docs", "Music"}));
    EXPECT_EQ(Favorites::renameFavorite("nobody", "x", list), list);
}

// The target index is the position in the resulting list. Moving 0 to 2 takes out /a, which leaves
// /b and /c, and puts it back at index 2. Index 3 is past the end of three records and is refused,
// not taken as an append.
TEST(Favorites, MoveTakesTheFinalPositionAndIgnoresBadIndexes) {
    const std::vector<Destination> list = {{"a", "a", "/a"}, {"b", "b", "/b"}, {"c", "c", "/c"}};
    struct Case {
        int from, to;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, 2, {"/b", "/c", "/a"}}, {2, 0, {"/c", "/a", "/b"}}, {1, 1, {"/a", "/b", "/c"}},
        {0, 3, {"/a", "/b", "/c"}}, {3, 0, {"/a", "/b", "/c"}}, {-1, 1, {"/a", "/b", "/c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathsOf(Favorites::moveFavorite(c.from, c.to, list)), c.expected) << c.from << "->" << c.to;
}

// IDs are not assumed to be unique: both records with the ID a go, although their paths differ.
TEST(Favorites, RemoveDropsEveryRecordWithTheID) {
    const std::vector<Destination> list = {{"a", "a", "/a"}, {"b", "b", "/b"}, {"a", "again", "/c"}};
    EXPECT_EQ(pathsOf(Favorites::removeFavorite("a", list)), (std::vector<std::string>{"/b"}));
    EXPECT_EQ(Favorites::removeFavorite("z", list), list);
}

// The test function gets cleaned paths and the result holds cleaned records, which is why /a/
// comes back as /a.
TEST(Favorites, MissingFavoritesAreThoseFailingTheFolderTest) {
    const std::vector<Destination> list = {{"a", "a", "/a/"}, {"b", "b", "/b"}, {"c", "c", "/c"}};
    const auto missing = Favorites::missingFavorites(list, [](const std::string& p) { return p == "/b"; });
    EXPECT_EQ(pathsOf(missing), (std::vector<std::string>{"/a", "/c"}));
}

// One usable record is enough to keep the candidates out; the list is then only cleaned.
TEST(Favorites, SeedingNeverChangesAnExistingList) {
    const auto everything = [](const std::string&) { return true; };
    const std::vector<Destination> existing = {{"X", " Mine ", "/mine/"}};
    EXPECT_EQ(Favorites::seededRecords(existing, {"/d", "/e"}, everything),
              (std::vector<Destination>{{"X", "Mine", "/mine"}}));

    // A record with a blank path does not count as a list, so the candidates are used. Documents
    // fails the folder test and is left out, and the rest keep their order.
    const auto seeded =
        Favorites::seededRecords({{"Y", "blank", "  "}}, {"/h/Desktop", "/h/Documents", "/h/Downloads"},
                                 [](const std::string& p) { return p != "/h/Documents"; });
    EXPECT_EQ(pathsOf(seeded), (std::vector<std::string>{"/h/Desktop", "/h/Downloads"}));
    EXPECT_EQ(labelsOf(seeded), (std::vector<std::string>{"Desktop", "Downloads"}));

    // The plain path version follows the same rule and also cleans the candidates it takes.
    EXPECT_EQ(Favorites::seeded({"/a/"}, {"/b"}, everything), (std::vector<std::string>{"/a"}));
    EXPECT_EQ(Favorites::seeded({}, {"/b/", "/c"}, everything), (std::vector<std::string>{"/b", "/c"}));
}

// Recording /r2/ removes the old R2 and puts a new record in front, with a new ID and the default
// label r2 instead of the old label two. R3 goes as well because its path is a favourite. R1 and
// R4 follow in their old order, and R1 keeps its ID.
TEST(Favorites, RecordingARecentPutsItFirstWithAFreshID) {
    const std::vector<Destination> recents = {
        {"R1", "Old label", "/r1"}, {"R2", "two", "/r2"}, {"R3", "fav", "/fav/"}, {"R4", "four", "/r4"}};
    const std::vector<Destination> favorites = {{"F", "Fav", "/fav"}};

    const auto result = Favorites::recordingRecent("/r2/", favorites, recents, counter());
    EXPECT_EQ(pathsOf(result), (std::vector<std::string>{"/r2", "/r1", "/r4"}));
    EXPECT_EQ(result[0], (Destination{"NEW-1", "r2", "/r2"}));
    EXPECT_EQ(result[1].id, "R1");
}

// The newest entry stands first, so the oldest is the last one. With /new in front of eight
// entries, /r8 falls off and /r7 becomes the last.
TEST(Favorites, RecordingIntoAFullListDropsTheOldest) {
    std::vector<Destination> recents;
    for (int i = 1; i <= 8; ++i)
        recents.push_back({"R" + std::to_string(i), "", "/r" + std::to_string(i)});
    const auto result = Favorites::recordingRecent("/new", {}, recents, counter());
    ASSERT_EQ(result.size(), Favorites::maxRecentDestinations);
    EXPECT_EQ(result.front().path, "/new");
    EXPECT_EQ(result.back().path, "/r7");
}

// A folder is not listed as a recent while it is a favourite: nothing is put in front and the old
// entry goes. The paths are compared cleaned, so /fav matches the favourite /fav/.
TEST(Favorites, RecordingAFavoriteOnlyRemovesItFromTheRecents) {
    const std::vector<Destination> recents = {{"R1", "", "/r1"}, {"R2", "", "/fav"}};
    const std::vector<Destination> favorites = {{"F", "Fav", "/fav/"}};
    EXPECT_EQ(pathsOf(Favorites::recordingRecent("/fav", favorites, recents, counter())),
              (std::vector<std::string>{"/r1"}));
}

// Nothing is recorded for a blank path, yet the list still passes through the limit: ten entries
// become eight and R1 stays first.
TEST(Favorites, RecordingABlankPathCutsTheRecentsToEight) {
    std::vector<Destination> recents;
    for (int i = 1; i <= 10; ++i)
        recents.push_back({"R" + std::to_string(i), "", "/r" + std::to_string(i)});
    const auto result = Favorites::recordingRecent("  ", {}, recents, counter());
    EXPECT_EQ(result.size(), 8u);
    EXPECT_EQ(result.front().id, "R1");
}

// The limit applies after the favourites have been taken out. With a limit of 2, /fav is skipped
// and /r2 and /r3 fill both places; counting it first would leave only /r2. The favourites
// themselves are not limited.
TEST(Favorites, MenuDestinationsExcludeFavoritesAndRespectTheLimit) {
    const std::vector<Destination> favorites = {{"F", "Fav", "/fav/"}, {"G", "", "/g"}};
    const std::vector<Destination> recents = {
        {"1", "", "/fav"}, {"2", "", "/r2"}, {"3", "", "/r3"}, {"4", "", "/r4"}};

    const auto menu = Favorites::menuDestinations(favorites, recents, 2);
    EXPECT_EQ(pathsOf(menu.favorites), (std::vector<std::string>{"/fav", "/g"}));
    EXPECT_EQ(labelsOf(menu.favorites), (std::vector<std::string>{"Fav", "g"}));
    EXPECT_EQ(pathsOf(menu.recents), (std::vector<std::string>{"/r2", "/r3"}));

    EXPECT_TRUE(Favorites::menuDestinations(favorites, recents, 0).recents.empty());
    EXPECT_EQ(Favorites::menuDestinations(favorites, recents, 8).recents.size(), 3u);
}

// Gives the store tests direct access to the preferences behind the favourites, so they can plant
// raw values and read back what was written.
class FavoritesStore : public testing::TempHome {
protected:
    // Dereferences the result unchecked, so it may be called only while the group suite is
    // available.
    DefaultsSuite suite() { return *Preferences::appGroupSuite(); }

    // Goes around the saving code, which lets a test store text that saving would never write.
    void storeJSON(const char* key, const std::string& text) {
        suite().set(key, DefaultsSuite::Data(text.begin(), text.end()));
    }
    // A missing value reads as a marker text, so it cannot be mistaken for a stored empty one.
    std::string storedJSON(const char* key) {
        auto bytes = suite().data(key);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
    }
    // mkdir makes one level only, so the home folder must exist and the name must not hold a slash
    // to a folder not yet made.
    std::string makeFolder(const std::string& name) {
        const std::string folder = path("home/" + name);
        ::mkdir(folder.c_str(), 0700);
        return folder;
    }
};

// One save writes two values: the full records, and the plain path list under the older key. Both
// hold the cleaned paths, so a reader of either sees the same folders in the same order.
TEST_F(FavoritesStore, SavedRecordsLoadBackAndKeepTheLegacyListInStep) {
    const std::vector<Destination> list = {{"A", " Docs ", "/home/a/Docs/"}, {"B", "", "/home/a/Music"}};
    ASSERT_TRUE(Favorites::saveRecords(list));

    const auto loaded = Favorites::loadRecords();
    EXPECT_EQ(loaded,
              (std::vector<Destination>{{"A", "Docs", "/home/a/Docs"}, {"B", "Music", "/home/a/Music"}}));
    EXPECT_EQ(suite().stringList(Favorites::defaultsKey),
              (std::vector<std::string>{"/home/a/Docs", "/home/a/Music"}));
    EXPECT_EQ(Favorites::load(), (std::vector<std::string>{"/home/a/Docs", "/home/a/Music"}));
}

// An empty list is written out, not removed. That difference lets seeding tell a list the user
// emptied from one that never existed.
TEST_F(FavoritesStore, SavingAnEmptyListStoresEmptyLists) {
    ASSERT_TRUE(Favorites::saveRecords({}));
    EXPECT_EQ(storedJSON(Favorites::recordsDefaultsKey), "[]");
    EXPECT_EQ(suite().stringList(Favorites::defaultsKey), std::vector<std::string>{});
}

// Records are read all or nothing: one entry with a missing or wrongly typed member, or text after
// the array, rejects the whole value. The good first record /p is therefore not salvaged from the
// mixed cases. An empty array falls back to the path list too.
TEST_F(FavoritesStore, EmptyOrUnreadableRecordsFallBackToTheLegacyPathsWithNewIDs) {
    suite().set(Favorites::defaultsKey, std::vector<std::string>{"/legacy/One/", "/legacy/Two"});
    const std::string unreadable[] = {
        "[]",
        R"([{"id":"A","label":"x"}])",
        R"([{"id":"A","label":"x","path":7}])",
        R"([{"id":"A","label":"x","path":null}])",
        R"([{"id":"A","label":"x","path":["/p"]}])",
        R"([{"id":"A","label":{"text":"x"},"path":"/p"}])",
        R"([{"id":"A","label":"x","path":"/p","path":1}])",
        R"([{"id":"A","label":"x","path":"/p"},"/q"])",
        R"([{"id":"A","label":"x","path":"/p"},[]])",
        R"({"id":"A","label":"x","path":"/p"})",
        R"([{"id":"A","label":"x","path":"/p"}] [])",
        "not json",
    };
    for (const auto& text : unreadable) {
        storeJSON(Favorites::recordsDefaultsKey, text);
        // Loading twice shows that a load stores nothing: each load builds the records from the
        // path list again, so the IDs differ.
        const auto first = Favorites::loadRecords();
        const auto second = Favorites::loadRecords();
        EXPECT_EQ(pathsOf(first), (std::vector<std::string>{"/legacy/One", "/legacy/Two"})) << text;
        EXPECT_EQ(labelsOf(first), (std::vector<std::string>{"One", "Two"})) << text;
        EXPECT_NE(first[0].id, second[0].id) << text;
    }
}

TEST_F(FavoritesStore, ExtraMembersAreIgnored) {
    storeJSON(Favorites::recordsDefaultsKey, R"([{"id":"A","label":"L","path":"/p/","extra":true}])");
    EXPECT_EQ(Favorites::loadRecords(), (std::vector<Destination>{{"A", "L", "/p"}}));
    // Whatever they hold; a repeated member counts by its last value.
    storeJSON(Favorites::recentsDefaultsKey,
              R"([{"more":{"path":1,"id":[null]},"id":"A","label":"L","path":"/p/","list":[{"label":2},[]],)"
              R"("path":"/q/","n":null},{"path":"/r","label":"","id":"B","id":"C"}])");
    EXPECT_EQ(Favorites::loadRecents(), (std::vector<Destination>{{"A", "L", "/q"}, {"C", "r", "/r"}}));
}

// Loading returns what is stored, here ten entries, so the limit of eight takes effect when that
// list is written back.
TEST_F(FavoritesStore, RecentsAreCappedOnSaveButNotOnLoad) {
    std::string many = "[";
    // The comma goes before each entry but the first, which keeps the array valid JSON.
    for (int i = 0; i < 10; ++i)
        many += (i ? "," : "") + std::string(R"({"id":"R)") + std::to_string(i) +
                R"(","label":"","path":"/r)" + std::to_string(i) + "\"}";
    many += "]";
    storeJSON(Favorites::recentsDefaultsKey, many);
    const auto loaded = Favorites::loadRecents();
    EXPECT_EQ(loaded.size(), 10u);

    ASSERT_TRUE(Favorites::saveRecents(loaded));
    EXPECT_EQ(Favorites::loadRecents().size(), 8u);

    ASSERT_TRUE(Favorites::saveRecents({}));
    EXPECT_EQ(storedJSON(Favorites::recentsDefaultsKey), "[]");
}

// Recording a favourite succeeds without adding it, so /fav is missing from the result although
// its call returns true. The call for /b brings its own ID maker, while /a uses the default one.
TEST_F(FavoritesStore, RecordRecentReadsTheStoredListsAndSavesTheResult) {
    ASSERT_TRUE(Favorites::saveRecords({{"F", "Fav", "/fav"}}));
    ASSERT_TRUE(Favorites::recordRecent("/a/"));
    ASSERT_TRUE(Favorites::recordRecent("/fav"));
    ASSERT_TRUE(Favorites::recordRecent("/b", [] { return std::string("ID-B"); }));
    const auto recents = Favorites::loadRecents();
    EXPECT_EQ(pathsOf(recents), (std::vector<std::string>{"/b", "/a"}));
    EXPECT_EQ(recents[0].id, "ID-B");
    EXPECT_EQ(recents[1].id.size(), 36u);
}

// Without the suite a load gives an empty list and a save reports failure. First use is false as
// well, since an unreachable store says nothing about whether a list exists.
TEST_F(FavoritesStore, WithoutTheGroupSuiteLoadsAreEmptyAndSavesFail) {
    setenv("VELTRIP_NO_GROUP_CONTAINER", "1", 1);
    EXPECT_FALSE(Favorites::sharedDefaults());
    EXPECT_FALSE(Favorites::saveRecords({{"A", "a", "/a"}}));
    EXPECT_FALSE(Favorites::saveRecents({{"A", "a", "/a"}}));
    EXPECT_FALSE(Favorites::save({"/a"}));
    EXPECT_TRUE(Favorites::loadRecords().empty());
    EXPECT_TRUE(Favorites::loadRecents().empty());
    EXPECT_FALSE(Favorites::isFirstUse());
    // The checks above are EXPECTs because a failing ASSERT would return before this line and
    // leave the variable set. The load below shows that the refused saves left nothing behind.
    unsetenv("VELTRIP_NO_GROUP_CONTAINER");
    EXPECT_TRUE(Favorites::loadRecords().empty());
}

// The byte 0xff does not occur in valid UTF-8, which JSON text needs, so the path cannot be
// written as JSON. The save has to return false instead of letting an error escape.
TEST_F(FavoritesStore, TextThatJSONCannotCarryIsAFailedSaveNotACrash) {
    const std::string invalid = "/bad\xff";
    EXPECT_FALSE(Favorites::saveRecents({{"A", "a", invalid}}));
    EXPECT_FALSE(Favorites::saveRecords({{"A", "a", invalid}}));
}

// Documents is not created, so the folder test removes it from the candidates. The seeded records
// are stored at once, which ends the first use and makes a later load return the same IDs.
TEST_F(FavoritesStore, FirstUseSeedsTheFoldersThatExist) {
    const std::string desktop = makeFolder("Desktop");
    const std::string downloads = makeFolder("Downloads");
    const auto exists = [](const std::string& p) {
        struct stat info {};
        return ::stat(p.c_str(), &info) == 0;
    };
    ASSERT_TRUE(Favorites::isFirstUse());
    const auto seeding = Favorites::seedIfNeeded(Favorites::defaultCandidates(), exists);
    EXPECT_TRUE(seeding.saved);
    EXPECT_EQ(pathsOf(seeding.records), (std::vector<std::string>{desktop, downloads}));
    EXPECT_EQ(Favorites::loadRecords(), seeding.records);
    EXPECT_FALSE(Favorites::isFirstUse());
}

// A user who has removed all the favourites must not get the default folders back at the next
// start.
TEST_F(FavoritesStore, ARemovedListIsNotSeededAgain) {
    const auto everything = [](const std::string&) { return true; };
    auto list = Favorites::seedIfNeeded({"/d", "/e"}, everything).records;
    ASSERT_EQ(list.size(), 2u);
    // Each pass removes the ID at the front, so the list shrinks until it is empty.
    while (!list.empty())
        list = Favorites::removeFavorite(list.front().id, list);
    ASSERT_TRUE(Favorites::saveRecords(list));

    // The stored empty list counts as an existing one: seeding succeeds but adds neither
    // candidate, even though the test function accepts both.
    const auto seeding = Favorites::seedIfNeeded({"/d", "/e"}, everything);
    EXPECT_TRUE(seeding.saved);
    EXPECT_TRUE(seeding.records.empty());
    EXPECT_TRUE(Favorites::loadRecords().empty());
}

// An existing path list wins over the candidates, so /d is not added. The reason is missing, not
// unreadable, since no records were stored at all.
TEST_F(FavoritesStore, ALegacyListBecomesStoredRecordsInsteadOfBeingSeeded) {
    suite().set(Favorites::defaultsKey, std::vector<std::string>{"/legacy/"});
    const auto seeding = Favorites::seedIfNeeded({"/d"}, [](const std::string&) { return true; });
    EXPECT_EQ(pathsOf(seeding.records), (std::vector<std::string>{"/legacy"}));
    EXPECT_EQ(seeding.rebuiltFromPathList, "missing");
    // Unlike a plain load, seeding saves the records it rebuilt. Their IDs therefore stay the same
    // from one load to the next.
    const auto stored = Favorites::loadRecords();
    EXPECT_EQ(stored, seeding.records);
    EXPECT_EQ(Favorites::loadRecords()[0].id, stored[0].id);
    // Once stored, the next start keeps them and rebuilds nothing.
    EXPECT_EQ(Favorites::seedIfNeeded({"/d"}, [](const std::string&) { return true; }).rebuiltFromPathList,
              std::nullopt);
}

// Records that do not read are rebuilt from the older path list, which is said; the damaged value is
// kept beside its key rather than written over, for favourites and recents alike.
TEST_F(FavoritesStore, DamagedRecordsAreKeptAsUnreadableAndTheRebuildIsSaid) {
    suite().set(Favorites::defaultsKey, std::vector<std::string>{"/legacy/One"});
    storeJSON(Favorites::recordsDefaultsKey, R"([{"id":"A","label":"Mine","path":7}])");
    storeJSON(Favorites::recentsDefaultsKey, "not json");
    const auto seeding = Favorites::seedIfNeeded({"/d"}, [](const std::string&) { return true; });
    EXPECT_EQ(seeding.rebuiltFromPathList, "unreadable");
    EXPECT_EQ(pathsOf(seeding.records), (std::vector<std::string>{"/legacy/One"}));
    // The damaged bytes are kept unchanged under the key with a suffix, so the label Mine, which
    // the path list cannot give back, is not lost.
    const auto kept = suite().data(std::string(Favorites::recordsDefaultsKey) + ".unreadable");
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(kept->begin(), kept->end()), R"([{"id":"A","label":"Mine","path":7}])");
    EXPECT_NE(readFile(VTLog::logFilePath())
                  .find(std::string("favorites: the stored \"") + Favorites::recordsDefaultsKey +
                        "\" do not read, kept as \"" + Favorites::recordsDefaultsKey + ".unreadable\""),
              std::string::npos);

    // Recording is what writes the recents, so their damaged value is set aside here. There is no
    // path list to rebuild recents from, and the new list holds just the recorded folder.
    ASSERT_TRUE(Favorites::recordRecent("/elsewhere", [] { return std::string("R"); }));
    const auto keptRecents = suite().data(std::string(Favorites::recentsDefaultsKey) + ".unreadable");
    ASSERT_TRUE(keptRecents);
    EXPECT_EQ(std::string(keptRecents->begin(), keptRecents->end()), "not json");
    EXPECT_EQ(pathsOf(Favorites::loadRecents()), (std::vector<std::string>{"/elsewhere"}));
}

// The order is desktop, documents, downloads. $HOME is expanded, an absolute path is taken as it
// stands, and an entry that names the home folder itself is not used: Documents falls back to the
// folder of that name in the home folder.
TEST_F(FavoritesStore, DefaultCandidatesFollowUserDirs) {
    writeFile(path("home/.config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                   "XDG_DOCUMENTS_DIR=\"$HOME\"\n"
                                                   "XDG_DOWNLOAD_DIR=\"/srv/dl\"\n");
    EXPECT_EQ(Favorites::defaultCandidates(),
              (std::vector<std::string>{path("home/Schreibtisch"), path("home/Documents"), "/srv/dl"}));
}

} // namespace
} // namespace veltrip
