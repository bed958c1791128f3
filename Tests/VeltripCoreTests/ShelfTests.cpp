/*
 * Checks the Shelf's list operations and its JSON file. The first tests work on plain vectors: a
 * function takes a shelf and returns the resulting one, so whole results are compared. The
 * ShelfStore tests then go through real files under the fixture's folder, covering saving,
 * loading, reading with a state, and setting a file aside. Dates, and ids where they matter, are
 * passed in, so the expected items can be written out in full.
 */
#include "VeltripCore/Shelf/Shelf.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <set>

namespace veltrip {
namespace {

using Shelf::Item;

// The quarter second is exact in binary, so comparing with == is reliable.
const Date addedAt{700000000.25};

// Hands out the queued ids front to back. std::function copies its target, so the queue sits
// behind a shared_ptr and all copies draw from the same one. front() on an empty vector is
// undefined, so queue at least as many ids as the code under test will ask for.
std::function<std::string()> ids(std::vector<std::string> queue) {
    auto shared = std::make_shared<std::vector<std::string>>(std::move(queue));
    return [shared] {
        std::string next = shared->front();
        shared->erase(shared->begin());
        return next;
    };
}

std::vector<std::string> pathsOf(const std::vector<Item>& items) {
    std::vector<std::string> paths;
    for (const auto& item : items)
        paths.push_back(item.path);
    return paths;
}

TEST(Shelf, NormalizeTrimsDropsBlanksAndRepeatsButKeepsSlashes) {
    // Seven inputs become three. " /a " and "/a" are the same once trimmed, "" and "\n" vanish,
    // and "/b/" stays apart from "/b" because the slash is kept. The last input ends in a no-break
    // space, so trimming has to cover more than ASCII blanks.
    EXPECT_EQ(Shelf::normalize({" /a ", "/a", "", "\n", "/b/", "/b", "\t/b\u00a0"}),
              (std::vector<std::string>{"/a", "/b/", "/b"}));
}

TEST(Shelf, AddingAppendsOnlyNewPathsWithFreshIdsAndOneDate) {
    const std::vector<Item> shelf = {Item("/old", "OLD", Date{1})};
    // Two ids are enough for five paths: " /old " is already on the shelf once trimmed, the second
    // "/new1" is a repeat, and "  " is blank. If a skipped path drew an id, "/new2" would not get
    // N2.
    const auto added =
        Shelf::adding({"/new1", " /old ", "/new2", "/new1", "  "}, shelf, addedAt, ids({"N1", "N2"}));
    EXPECT_EQ(added, (std::vector<Item>{Item("/old", "OLD", Date{1}), Item("/new1", "N1", addedAt),
                                        Item("/new2", "N2", addedAt)}));

    // With nothing new to add, the shelf comes back unchanged, dates and ids included.
    EXPECT_EQ(Shelf::adding({"/old"}, shelf, addedAt), shelf);
    EXPECT_EQ(Shelf::adding({" ", "\n"}, shelf, addedAt), shelf);
    EXPECT_EQ(Shelf::adding({}, shelf, addedAt), shelf);

    // The default ids are fresh UUIDs.
    const auto twoNew = Shelf::adding({"/x", "/y"}, {}, addedAt);
    ASSERT_EQ(twoNew.size(), 2u);
    // A UUID in text form has 32 hex digits and four hyphens, 36 characters in all.
    EXPECT_EQ(twoNew[0].id.size(), 36u);
    EXPECT_NE(twoNew[0].id, twoNew[1].id);
}

TEST(Shelf, DisplayNamesNumberRepeatsIgnoringCase) {
    // The name is the last path component, and a repeat keeps its own spelling and gets a number.
    // É and é count as equal, so ASCII lower-casing would not do, yet ß is not expanded to ss. "/"
    // has no last component and stands for itself.
    const struct {
        std::vector<std::string> paths;
        std::vector<std::string> names;
    } cases[] = {
        {{"/x/Notes", "/y/notes", "/z/Other"}, {"Notes", "notes (2)", "Other"}},
        {{"/a/Report.pdf", "/b/report.pdf", "/c/REPORT.pdf"},
         {"Report.pdf", "report.pdf (2)", "REPORT.pdf (3)"}},
        {{"/", "/x/Folder/"}, {"/", "Folder"}},
        {{"/a/Straße", "/b/STRASSE"}, {"Straße", "STRASSE"}},
        {{"/a/Émile", "/b/émile"}, {"Émile", "émile (2)"}},
    };
    for (const auto& c : cases) {
        std::vector<Item> items;
        for (const auto& path : c.paths)
            items.emplace_back(path, path, addedAt);
        EXPECT_EQ(Shelf::displayNames(items), c.names);
    }
}

TEST(Shelf, RemovingByPathNormalisesTheGivenPathsOnly) {
    const std::vector<Item> shelf = {Item("/a", "A", addedAt), Item("/b", "B", addedAt)};
    // The argument's type picks the overload: a vector holds paths, a string_view is an id. That
    // is why the calls spell the types out.
    EXPECT_EQ(pathsOf(Shelf::removing(std::vector<std::string>{" /a\n"}, shelf)),
              std::vector<std::string>{"/b"});
    // The slash survives trimming, so "/a/" is a different path from "/a" and removes nothing.
    EXPECT_EQ(Shelf::removing(std::vector<std::string>{"/a/"}, shelf), shelf);
    EXPECT_EQ(Shelf::removing(std::vector<std::string>{" ", ""}, shelf), shelf);
    EXPECT_EQ(pathsOf(Shelf::removing(std::string_view("B"), shelf)), std::vector<std::string>{"/a"});
    EXPECT_EQ(Shelf::removing(std::string_view("nobody"), shelf), shelf);
}

TEST(Shelf, CanStoreOnlyValidUtf8) {
    EXPECT_TRUE(Shelf::canStore("/tmp/Ünïcödé/日本"));
    // The byte 0xff occurs nowhere in UTF-8, and 0xc3 below opens a two-byte character whose
    // second byte is absent.
    EXPECT_FALSE(Shelf::canStore("/tmp/bad\xff"));
    EXPECT_FALSE(Shelf::canStore("/tmp/cut\xc3"));
}

TEST(Shelf, JsonDataIsPrettyPrintedWithSortedKeysAndEscapedSlashes) {
    const std::vector<Item> items = {Item("/Users/me/a \"b\".txt", "ID-1", Date{700000000.25}),
                                     Item("/x\\y/é", "ID-2", Date{12})};
    // The layout is compared byte for byte: two-space indents, a blank on both sides of the colon,
    // and "/" written as "\/". The é stays as it is, and a whole date such as 12 has no decimal
    // point.
    EXPECT_EQ(*Shelf::jsonData(items), "[\n"
                                       "  {\n"
                                       "    \"addedAt\" : 700000000.25,\n"
                                       "    \"id\" : \"ID-1\",\n"
                                       "    \"path\" : \"\\/Users\\/me\\/a \\\"b\\\".txt\"\n"
                                       "  },\n"
                                       "  {\n"
                                       "    \"addedAt\" : 12,\n"
                                       "    \"id\" : \"ID-2\",\n"
                                       "    \"path\" : \"\\/x\\\\y\\/é\"\n"
                                       "  }\n"
                                       "]");
    // One path that is not UTF-8 makes the whole result empty, so no partial list is produced.
    EXPECT_FALSE(Shelf::jsonData({Item("/bad\xff", "X", addedAt)}).has_value());
}

class ShelfStore : public testing::TempHome {};

TEST_F(ShelfStore, StoreURLLiesInTheSupportFolder) {
    EXPECT_EQ(Shelf::storeURL(), path("home/.local/share/Veltrip/shelf.json"));
}

TEST_F(ShelfStore, SaveCreatesTheFolderAndLoadsBackEqual) {
    const std::string file = path("home/.local/share/Veltrip/shelf.json");
    // A fraction, a negative date, a blank and a non-ASCII letter all have to survive the round
    // trip.
    const std::vector<Item> items = {Item("/a/b", "A", Date{1.5}), Item("/c d/ü", "B", Date{-3})};
    ASSERT_EQ(Shelf::save(items, file), std::nullopt);
    EXPECT_EQ(readFile(file), *Shelf::jsonData(items));
    EXPECT_EQ(Shelf::load(file), items);
    EXPECT_EQ(Shelf::read(file).state, Shelf::StoredItems::State::decoded);

    // Saving an empty shelf replaces the two items stored before.
    ASSERT_EQ(Shelf::save({}, file), std::nullopt);
    EXPECT_TRUE(Shelf::load(file).empty());
}

TEST_F(ShelfStore, BadFilesReadAsAnEmptyShelf) {
    using State = Shelf::StoredItems::State;
    const std::string file = path("shelf.json");
    EXPECT_EQ(Shelf::read(file).state, State::missing);

    // One bad item spoils the whole file: in the fourth case "/a" is valid, but "/b" has no date,
    // so no items come back. An empty file counts as unreadable, not as missing.
    const struct {
        const char* contents;
    } unreadable[] = {
        {""},
        {"not json"},
        {R"({"addedAt": 1, "id": "A", "path": "/a"})"},
        {R"([{"addedAt": 1, "id": "A", "path": "/a"}, {"id": "B", "path": "/b"}])"},
        {R"([{"addedAt": "yesterday", "id": "A", "path": "/a"}])"},
        {R"([{"addedAt": 1, "id": 7, "path": "/a"}])"},
    };
    for (const auto& c : unreadable) {
        writeFile(file, c.contents);
        const auto stored = Shelf::read(file);
        EXPECT_EQ(stored.state, State::unreadable) << c.contents;
        EXPECT_TRUE(stored.items.empty()) << c.contents;
    }
}

TEST_F(ShelfStore, LoadingKeepsTheFirstItemOfAPathOrAnIdAndDropsEmptyPaths) {
    const std::string file = path("shelf.json");
    // The second item repeats the path "/a", the third has no path, and the fourth repeats the id
    // A, so all three go. " /d/ " is kept untrimmed, unlike a path given to adding, and the
    // unknown key "extra" is ignored.
    writeFile(file, R"([
        {"addedAt": 1, "id": "A", "path": "/a"},
        {"addedAt": 2, "id": "B", "path": "/a"},
        {"addedAt": 3, "id": "C", "path": ""},
        {"addedAt": 4, "id": "A", "path": "/other"},
        {"addedAt": 5, "id": "D", "path": " /d/ ", "extra": true}
    ])");
    EXPECT_EQ(Shelf::load(file), (std::vector<Item>{Item("/a", "A", Date{1}), Item(" /d/ ", "D", Date{5})}));
}

TEST_F(ShelfStore, SaveReportsWhyItFailed) {
    // A plain file stands where the folder should be, so the save cannot succeed and the system's
    // own message comes back.
    writeFile(path("plain"), "x");
    const auto error = Shelf::save({Item("/a", "A", addedAt)}, path("plain/shelf.json"));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, "Not a directory");

    const std::string file = path("shelf.json");
    // Items that cannot be encoded must not cost the user the old file, so its contents are
    // checked after the failure.
    writeFile(file, "[]");
    EXPECT_TRUE(Shelf::save({Item("/bad\xfe", "A", addedAt)}, file).has_value());
    EXPECT_EQ(readFile(file), "[]");
}

TEST_F(ShelfStore, SetAsideRenamesWithoutReplacing) {
    const std::string file = path("shelf.json");
    writeFile(file, "first");
    const auto first = Shelf::setAside(file);
    ASSERT_TRUE(first.movedTo.has_value());
    // The same name is used again, so the second move would overwrite the first if the new names
    // were not distinct.
    writeFile(file, "second");
    const auto second = Shelf::setAside(file);
    ASSERT_TRUE(second.movedTo.has_value());

    EXPECT_NE(*first.movedTo, *second.movedTo);
    // rfind with position 0 looks at the start only, so a result of 0 means that the name begins
    // with this prefix.
    EXPECT_EQ(first.movedTo->rfind(file + ".unreadable-", 0), 0u);
    EXPECT_EQ(readFile(*first.movedTo), "first");
    EXPECT_EQ(readFile(*second.movedTo), "second");
    EXPECT_FALSE(exists(file));

    // The file has already been moved away, so this call has nothing to rename and gives an error
    // text instead of a new path.
    const auto none = Shelf::setAside(file);
    EXPECT_FALSE(none.movedTo.has_value());
    EXPECT_FALSE(none.error.empty());
}

} // namespace
} // namespace veltrip
