/*
 * Pins down the menu as printed text for different menu kinds, selections, target folders and
 * stored lists, and then checks the queries on selection and folder directly. A test first creates
 * files and stores lists, then prints, because each print builds a new VTFinderSync from the state
 * at that moment. Some tests compare the whole text, which fixes order, separators, tags and
 * disabled marks at once. Others search for a fragment, often with its neighbouring lines, so that
 * an item's place counts as well as its presence.
 */
#include "FinderSyncFixture.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Destinations/LastTransfer.h"
#include "VeltripCore/StoredLists/RenamePresets.h"
#include "VeltripCore/StoredLists/ShelfSets.h"
#include "VeltripCore/StoredLists/SyncPresets.h"

#include "VeltripPlatform/DefaultsSuite.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using Kind = FinderSyncHost::MenuKind;

class FinderSyncMenuTest : public testing::FinderSyncFixture {};

TEST_F(FinderSyncMenuTest, OneFileSelectedWithNothingStored) {
    const std::string folder = make("Docs/");
    const std::string file = make("Docs/a.txt");
    // With no favourites or recents, the Move to and Copy to submenus still exist and hold only
    // the folder chooser. Its tag of -1 cannot be confused with a destination, since those count
    // up from 0. The "Reopen Shelf Set", "Again" and "Recents & Presets" entries are left out
    // entirely rather than shown empty.
    EXPECT_EQ(printed(Kind::contextualMenuForItems, {file}, folder),
              "Veltrip\n"
              "  Show Shelf  (tag 0)\n"
              "  Veltrip ▸\n"
              "    Shelf ▸\n"
              "      Add to Shelf  (tag 1)\n"
              "      ----\n"
              "      Move Shelf Here  (tag 0)\n"
              "      Copy Shelf Here  (tag 0)\n"
              "      ----\n"
              "      Save Current Folder as Destination  (tag 0)\n"
              "    ----\n"
              "    Move to ▸\n"
              "      Choose Folder…  (tag -1)\n"
              "    Copy to ▸\n"
              "      Choose Folder…  (tag -1)\n"
              "    Copy to Desktop  (tag 0)\n"
              "    Move to Trash  (tag 0)\n"
              "    ----\n"
              "    Rename…  (tag 0)\n"
              "    Edit Tags…  (tag 0)\n"
              "    Compress  (tag 0)\n"
              "    ----\n"
              "    Select Matching…  (tag 1)\n"
              "    Compare Folders…  (tag 1)\n"
              "    Find Duplicates…  (tag 0)\n"
              "    Tidy This Folder…  (tag 0)\n"
              "    ----\n"
              "    Copy Path & Details ▸\n"
              "      Copy Path  (tag 0)\n"
              "      Copy Name  (tag 1)\n"
              "      Copy Parent Path  (tag 2)\n"
              "      Copy as Markdown Link  (tag 3)\n"
              "      Copy Shell-Safe Path  (tag 4)\n"
              "      Copy Info  (tag 5)\n"
              "    Open In ▸\n"
              "      Open in Terminal  (tag 0)\n"
              "      ----\n"
              "      Copy “cd” Command  (tag 0)\n"
              "    ----\n"
              "    Undo & Activity History…  (tag 0)\n"
              "    ----\n"
              "    Delete Immediately…  (tag 0)\n"
              "    Settings…  (tag 0)\n");
}

TEST_F(FinderSyncMenuTest, WindowBackgroundAndSidebarOfferTheFolderItself) {
    const std::string folder = make("Docs/");
    // Both menu kinds are held to one string, so a change to either alone fails. Compared with the
    // menu for selected items, everything that would move, copy, rename, tag, compress or delete
    // the folder is absent. Add to Shelf, Select Matching and Compare Folders carry tag 2 here
    // instead of 1.
    const std::string expected = "Veltrip\n"
                                 "  Show Shelf  (tag 0)\n"
                                 "  Veltrip ▸\n"
                                 "    Shelf ▸\n"
                                 "      Add to Shelf  (tag 2)\n"
                                 "      ----\n"
                                 "      Move Shelf Here  (tag 0)\n"
                                 "      Copy Shelf Here  (tag 0)\n"
                                 "      ----\n"
                                 "      Save Current Folder as Destination  (tag 0)\n"
                                 "    ----\n"
                                 "    Select Matching…  (tag 2)\n"
                                 "    Compare Folders…  (tag 2)\n"
                                 "    Find Duplicates…  (tag 0)\n"
                                 "    Tidy This Folder…  (tag 0)\n"
                                 "    ----\n"
                                 "    Copy Path & Details ▸\n"
                                 "      Copy Path  (tag 0)\n"
                                 "      Copy Name  (tag 1)\n"
                                 "      Copy Parent Path  (tag 2)\n"
                                 "      Copy as Markdown Link  (tag 3)\n"
                                 "      Copy Shell-Safe Path  (tag 4)\n"
                                 "      Copy Info  (tag 5)\n"
                                 "    Open In ▸\n"
                                 "      Open in Terminal  (tag 0)\n"
                                 "      ----\n"
                                 "      Copy “cd” Command  (tag 0)\n"
                                 "    ----\n"
                                 "    Undo & Activity History…  (tag 0)\n"
                                 "    ----\n"
                                 "    Settings…  (tag 0)\n";
    EXPECT_EQ(printed(Kind::contextualMenuForContainer, {}, folder), expected);
    EXPECT_EQ(printed(Kind::contextualMenuForSidebar, {}, folder), expected);
}

TEST_F(FinderSyncMenuTest, NothingToActOnLeavesTheShelfWithItsHereItemsDisabled) {
    // Without a selection or a target there is no path to work on, so the path, search and Open In
    // groups disappear, as does Add to Shelf together with its separator. The three items that
    // need a current folder stay visible but disabled.
    EXPECT_EQ(printed(Kind::contextualMenuForContainer, {}, std::nullopt),
              "Veltrip\n"
              "  Show Shelf  (tag 0)\n"
              "  Veltrip ▸\n"
              "    Shelf ▸\n"
              "      Move Shelf Here  (tag 0, disabled)\n"
              "      Copy Shelf Here  (tag 0, disabled)\n"
              "      ----\n"
              "      Save Current Folder as Destination  (tag 0, disabled)\n"
              "    ----\n"
              "    Undo & Activity History…  (tag 0)\n"
              "    ----\n"
              "    Settings…  (tag 0)\n");
}

TEST_F(FinderSyncMenuTest, ToolbarMenuHoldsShowShelfAndTheShelf) {
    const std::string folder = make("Docs/");
    // The paths need not exist, because the menu shows only how many there are: three paths give
    // "Work (3)".
    ASSERT_TRUE(ShelfSets::save({ShelfSets::ShelfSet("S1", "Work", {"/a", "/b", "/c"}, Date{}, Date{})}));
    // A file is selected, yet Add to Shelf has tag 2 and no file actions appear: the tag follows
    // the menu kind, not the selection. The Shelf submenu also sits directly under the root here,
    // one level higher than in the context menus.
    EXPECT_EQ(printed(Kind::toolbarItemMenu, {make("Docs/a.txt")}, folder),
              "Veltrip\n"
              "  Show Shelf  (tag 0)\n"
              "  Shelf ▸\n"
              "    Add to Shelf  (tag 2)\n"
              "    ----\n"
              "    Move Shelf Here  (tag 0)\n"
              "    Copy Shelf Here  (tag 0)\n"
              "    ----\n"
              "    Save Current Folder as Destination  (tag 0)\n"
              "    ----\n"
              "    Reopen Shelf Set ▸\n"
              "      Work (3)  (tag 0)\n");
}

TEST_F(FinderSyncMenuTest, StoredListsFillDestinationsRepeatAndRecentsAndPresets) {
    const std::string folder = make("Docs/");
    const std::string projects = make("Projects/");
    const std::string archive = make("Archive/");
    const std::string inbox = make("Inbox/");
    storeFavorites({{"Projects", projects}, {"Old Stuff", archive}});
    // The second recent is also a favourite, so it is listed once, as a favourite.
    storeRecents({{"Inbox", inbox}, {"", projects}});
    // The record's kind and label make up the title of the repeat item: a copy to "Projects" gives
    // "Copy to “Projects” Again", placed ahead of the Move to submenu.
    ASSERT_TRUE(
        LastTransfer::save(LastTransfer::Record::make(LastTransfer::Kind::copy, projects, "Projects")));
    ASSERT_TRUE(ShelfSets::save({ShelfSets::ShelfSet("S1", "Work", {"/a", "/b", "/c"}, Date{}, Date{})}));
    ASSERT_TRUE(SyncPresets::save({SyncPresets::SyncPreset("P1", "Mirror", "/src", "/dst", Date{}, Date{})}));
    ASSERT_TRUE(RenamePresets::save({RenamePresets::RenamePreset("N1", "Tidy Names", {}, Date{}, Date{})}));
    // This is what adds the iTerm and Editor items. The test with nothing stored does not set it
    // and gets Terminal alone.
    Preferences::setOpenAppAvailability(OpenAppAvailability{true, true, true});

    // Selecting two files turns "Rename…" into "Batch Rename…". The files are created while the
    // arguments are evaluated, so they exist before the menu is built.
    const std::string printedMenu =
        printed(Kind::contextualMenuForItems, {make("Docs/a.txt"), make("Docs/b.txt")}, folder);
    // Tags tell apart lists that share a submenu. Under Move to and Copy to, favourites count from
    // 0 and the first recent has 10000; under Recents & Presets, the first shelf set has 1000, the
    // first rename preset 2000 and the first sync preset 3000. Performing an item depends on
    // finding the right list again, so a new list needs a range that overlaps none of these. The
    // headings are disabled items without a tag.
    EXPECT_EQ(printedMenu, "Veltrip\n"
                           "  Show Shelf  (tag 0)\n"
                           "  Veltrip ▸\n"
                           "    Shelf ▸\n"
                           "      Add to Shelf  (tag 1)\n"
                           "      ----\n"
                           "      Move Shelf Here  (tag 0)\n"
                           "      Copy Shelf Here  (tag 0)\n"
                           "      ----\n"
                           "      Save Current Folder as Destination  (tag 0)\n"
                           "      ----\n"
                           "      Reopen Shelf Set ▸\n"
                           "        Work (3)  (tag 0)\n"
                           "    ----\n"
                           "    Copy to “Projects” Again  (tag 0)\n"
                           "    Move to ▸\n"
                           "      Projects  (tag 0)\n"
                           "      Old Stuff  (tag 1)\n"
                           "      ----\n"
                           "      Inbox  (tag 10000)\n"
                           "      ----\n"
                           "      Choose Folder…  (tag -1)\n"
                           "    Copy to ▸\n"
                           "      Projects  (tag 0)\n"
                           "      Old Stuff  (tag 1)\n"
                           "      ----\n"
                           "      Inbox  (tag 10000)\n"
                           "      ----\n"
                           "      Choose Folder…  (tag -1)\n"
                           "    Copy to Desktop  (tag 0)\n"
                           "    Move to Trash  (tag 0)\n"
                           "    ----\n"
                           "    Batch Rename…  (tag 0)\n"
                           "    Edit Tags…  (tag 0)\n"
                           "    Compress  (tag 0)\n"
                           "    ----\n"
                           "    Select Matching…  (tag 1)\n"
                           "    Compare Folders…  (tag 1)\n"
                           "    Find Duplicates…  (tag 0)\n"
                           "    Tidy This Folder…  (tag 0)\n"
                           "    ----\n"
                           "    Copy Path & Details ▸\n"
                           "      Copy Path  (tag 0)\n"
                           "      Copy Name  (tag 1)\n"
                           "      Copy Parent Path  (tag 2)\n"
                           "      Copy as Markdown Link  (tag 3)\n"
                           "      Copy Shell-Safe Path  (tag 4)\n"
                           "      Copy Info  (tag 5)\n"
                           "    Open In ▸\n"
                           "      Open in Terminal  (tag 0)\n"
                           "      Open in iTerm  (tag 1)\n"
                           "      Open in Editor  (tag 2)\n"
                           "      ----\n"
                           "      Copy “cd” Command  (tag 0)\n"
                           "    ----\n"
                           "    Recents & Presets ▸\n"
                           "      Recent Destinations  (disabled)\n"
                           "      Inbox ▸\n"
                           "        Move Here  (tag 0)\n"
                           "        Copy Here  (tag 0)\n"
                           "      ----\n"
                           "      Shelf Sets  (disabled)\n"
                           "      Work  (tag 1000)\n"
                           "      ----\n"
                           "      Rename Presets  (disabled)\n"
                           "      Tidy Names  (tag 2000)\n"
                           "      ----\n"
                           "      Sync Presets  (disabled)\n"
                           "      Mirror  (tag 3000)\n"
                           "    Undo & Activity History…  (tag 0)\n"
                           "    ----\n"
                           "    Delete Immediately…  (tag 0)\n"
                           "    Settings…  (tag 0)\n");
}

// The Shelf sets' paths are most of a lived-in settings file, and the menu shows only their count:
// repeats, trailing slashes and keys the menu does not know change nothing it shows. A damaged file,
// wherever the damage lies, reads as nothing stored.
TEST_F(FinderSyncMenuTest, ALargeSettingsFileShowsItsListsAndADamagedOneShowsNothingStored) {
    const std::string folder = make("Docs/");
    const std::vector<std::string> selection = {make("Docs/a.txt")};
    // Captures by reference and builds the menu anew on each call, so the same call can be
    // compared before storing, after storing and after damage.
    const auto menu = [&] { return printed(Kind::contextualMenuForItems, selection, folder); };
    // Must be taken before anything is stored, since it is the yardstick for both damaged files
    // below.
    const std::string nothingStored = menu();

    // The second favourite has an empty label, so the menu has to fall back on the folder's own
    // name, which is why "Inbox" is expected below.
    storeFavorites({{"Projects", make("Projects/")}, {"", make("Inbox/")}});
    std::vector<std::string> paths;
    for (int i = 0; i < 3000; ++i)
        paths.push_back("/shelf/folder/of/a/lived/in/home/item-" + std::to_string(i) + ".txt");
    ASSERT_TRUE(ShelfSets::save({ShelfSets::ShelfSet("S1", "Big", paths, Date{1}, Date{2}),
                                 ShelfSets::ShelfSet("S2", "Small", {"/a"}, Date{1}, Date{2})}));
    const std::string clean = menu();
    // The number in brackets is the count of paths and the tag is the set's position: the first
    // set gives "Big (3000)" with tag 0, the second "Small (1)" with tag 1.
    EXPECT_NE(clean.find("        Big (3000)  (tag 0)\n        Small (1)  (tag 1)\n"), std::string::npos)
        << clean;
    EXPECT_NE(clean.find("      Projects  (tag 0)\n      Inbox  (tag 1)\n"), std::string::npos) << clean;

    // The same sets stored with every path again, slashes after it, and members the menu skips.
    std::string stored = R"([{"id":"S1","name":" Big ","note":{"paths":[1]},"paths":[)";
    // Every path goes in twice, the second time with two slashes at its end, so 3000 paths become
    // 6000 entries that must still count as 3000. The set's name is padded with spaces that must
    // not show, and its "note" member holds a nested "paths" that must not be taken for the set's
    // own.
    for (const auto& path : paths)
        stored += "\"" + path + "\",\"" + path + "//\",";
    // The loop leaves a comma behind, so one more entry has to follow for the JSON to be valid. It
    // is the first path again with a space at its end, the 6001st entry, and must not raise the
    // count. In the second set "/a" and "/a/" count as one.
    stored += R"("/shelf/folder/of/a/lived/in/home/item-0.txt "],"createdAt":1,"updatedAt":2},)"
              R"({"id":"S2","name":"Small","paths":["/a","/a/"],"createdAt":1,"updatedAt":2}])";
    auto suite = Preferences::appGroupSuite();
    ASSERT_TRUE(suite);
    // Stored as raw bytes under the key instead of through ShelfSets::save, so the repeats and
    // padding reach the file exactly as composed here.
    ASSERT_TRUE(suite->set(ShelfSets::defaultsKey, DefaultsSuite::Data(stored.begin(), stored.end())));
    // A long list under a key that is none of the menu's own, which the reader has to pass over.
    ASSERT_TRUE(suite->set("otherTool.recentWindows", std::vector<std::string>(500, "a window")));
    std::string text = readFile(suite->filePath());
    // The insertion below goes in at index 1 and relies on the file opening with a brace and
    // nothing before it.
    ASSERT_EQ(text.front(), '{');
    // The new member ends in a comma because the members already stored follow it. It nests
    // objects, an array, a fraction and a null, and has a "data" member of its own, so skipping it
    // takes more than looking for the next brace or for that name.
    text.insert(1, R"("otherTool.layout":{"panes":[{"width":1.5,"hidden":null}],"data":7},)");
    writeFile(suite->filePath(), text);
    // Equality with the whole earlier menu shows that neither the repeats nor the foreign keys
    // altered anything, including the favourites.
    EXPECT_EQ(menu(), clean);

    // A byte that is no UTF-8 deep inside the Shelf sets' data, or a file cut short.
    const auto damaged = text.find("\"shelfSets\":{\"data\":\"") + 400;
    // One byte is replaced and the length stays the same. 0xFF cannot occur in UTF-8, so the text
    // is invalid at that point only, with intact content before and after it.
    writeFile(suite->filePath(), text.substr(0, damaged) + "\xFF" + text.substr(damaged + 1));
    // The whole menu must equal the one from the start, so the favourites have to vanish along
    // with the sets; showing the undamaged part is not enough.
    EXPECT_EQ(menu(), nothingStored);
    // Cut from the intact text, not from the file just damaged, so this case tests the missing
    // last character alone.
    writeFile(suite->filePath(), text.substr(0, text.size() - 1));
    EXPECT_EQ(menu(), nothingStored);
}

TEST_F(FinderSyncMenuTest, WithoutAnExplicitSelectionQuickActionsKeepOnlySetsAndSyncPresets) {
    const std::string folder = make("Docs/");
    storeRecents({{"Inbox", make("Inbox/")}});
    ASSERT_TRUE(RenamePresets::save({RenamePresets::RenamePreset("N1", "Tidy Names", {}, Date{}, Date{})}));
    ASSERT_TRUE(SyncPresets::save({SyncPresets::SyncPreset("P1", "Mirror", "/src", "/dst", Date{}, Date{})}));
    // The empty selection matters here: recents and rename presets act on selected items, while a
    // sync preset brings its own two folders.
    const std::string menu = printed(Kind::contextualMenuForContainer, {}, folder);
    // The sync preset keeps tag 3000 although it is the only list shown, so a list's range does
    // not shift when the ones before it are left out. No separator precedes the heading either, as
    // nothing stands above it.
    EXPECT_NE(menu.find("    Recents & Presets ▸\n"
                        "      Sync Presets  (disabled)\n"
                        "      Mirror  (tag 3000)\n"
                        "    Undo & Activity History…  (tag 0)\n"),
              std::string::npos)
        << menu;
    // Searches the entire menu, so the recent may not turn up under any other submenu either.
    EXPECT_EQ(menu.find("Inbox"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("Tidy Names"), std::string::npos) << menu;
}

TEST_F(FinderSyncMenuTest, CompareTitleNamesTwoFoldersOnlyInTheMenuForSelectedItems) {
    const std::string folder = make("Docs/");
    const std::string one = make("Docs/One/");
    const std::string two = make("Docs/Two/");
    const std::string file = make("Docs/a.txt");
    struct Case {
        Kind kind;
        std::vector<std::string> selection;
        std::string line;
    };
    // The title changes only when the menu is for selected items and both are folders. The second
    // case has the same two folders but another menu kind, the third pairs a folder with a file,
    // and the fourth names a path that was never created, so a path that merely could be a folder
    // does not count.
    for (const auto& c :
         {Case{Kind::contextualMenuForItems, {one, two}, "    Compare These 2 Folders…  (tag 1)\n"},
          Case{Kind::contextualMenuForContainer, {one, two}, "    Compare Folders…  (tag 2)\n"},
          Case{Kind::contextualMenuForItems, {one, file}, "    Compare Folders…  (tag 1)\n"},
          Case{Kind::contextualMenuForItems, {one, folder + "/Gone"}, "    Compare Folders…  (tag 1)\n"}}) {
        const std::string menu = printed(c.kind, c.selection, folder);
        EXPECT_NE(menu.find(c.line), std::string::npos) << menu;
    }
}

TEST_F(FinderSyncMenuTest, ImagesAndZipArchivesBringTheirOwnItems) {
    const std::string folder = make("Pictures/");
    const std::string photo = make("Pictures/photo.png");
    // The upper-case ending is deliberate: the pair below must still count as images. The files
    // contain just "x", so the decision cannot come from their contents.
    const std::string scan = make("Pictures/scan.JPG");
    const std::string zip = make("Pictures/fotos.zip");

    std::string menu = printed(Kind::contextualMenuForItems, {photo}, folder);
    // The trailing separator in the fragment shows that the image item closes the group that
    // Compress belongs to.
    EXPECT_NE(menu.find("    Compress  (tag 0)\n"
                        "    Resize or Convert Images…  (tag 0)\n"
                        "    ----\n"),
              std::string::npos)
        << menu;
    EXPECT_NE(menu.find("      Copy Info  (tag 5)\n"
                        "    Copy as Image  (tag 0)\n"
                        "    Open In ▸\n"),
              std::string::npos)
        << menu;

    // Resizing takes any number of images, whereas copying as an image needs exactly one, so the
    // second image removes only the latter item.
    menu = printed(Kind::contextualMenuForItems, {photo, scan}, folder);
    EXPECT_NE(menu.find("Resize or Convert Images…"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("Copy as Image"), std::string::npos) << menu;

    // One item that is not an image is enough to withdraw the image action; it is not offered for
    // the images among the selection.
    menu = printed(Kind::contextualMenuForItems, {photo, zip}, folder);
    EXPECT_EQ(menu.find("Resize or Convert Images…"), std::string::npos) << menu;

    menu = printed(Kind::contextualMenuForItems, {zip}, folder);
    // Extract takes the place right after Compress that the image item has for pictures.
    EXPECT_NE(menu.find("    Compress  (tag 0)\n"
                        "    Extract…  (tag 0)\n"
                        "    ----\n"),
              std::string::npos)
        << menu;
}

// Uses no fixture, because isImagePath is called without an object and the paths need not exist.
TEST(FinderSyncImagePaths, ComeFromTheSharedMimeDatabaseByName) {
    struct Case {
        const char* path;
        bool image;
    };
    // Case is ignored, so "Scan.JPEG" is an image. A name that is only ".png" is a hidden file
    // without an ending, "photo." has an empty ending and "qqqq" is not a known one; each must
    // give false, not an error.
    for (const auto& c :
         {Case{"/d/photo.png", true}, Case{"/d/Scan.JPEG", true}, Case{"/d/drawing.svg", true},
          Case{"/d/README", false}, Case{"/d/archive.zip", false}, Case{"/d/notes.txt", false},
          Case{"/d/.png", false}, Case{"/d/photo.", false}, Case{"/d/unknown.qqqq", false}}) {
        EXPECT_EQ(VTFinderSync::isImagePath(c.path), c.image) << c.path;
    }
}

} // namespace
} // namespace veltrip

namespace veltrip {
namespace {

class FinderSyncQueryTest : public testing::FinderSyncFixture {};

TEST_F(FinderSyncQueryTest, SelectionAndTargetedFolderAsTheMenuAndActionsReadThem) {
    const std::string docs = make("Docs/");
    const std::string file = make("Docs/a.txt");
    const std::string sub = make("Docs/Sub/");
    struct Case {
        std::vector<std::string> selection;
        std::optional<std::string> target;
        std::vector<std::string> selectedPaths;
        std::optional<std::string> targetedFolder;
        std::optional<std::string> openFolder;
    };
    // Rows 0 and 1: a single selected folder replaces the target, a single file does not. Rows 2
    // and 5: for a target that does not exist, targetedFolderPath goes up to the parent that does,
    // so "Docs/Gone" gives "Docs", while resolvedOpenFolder keeps the path as given. Row 3: with
    // no selection the target itself counts as selected. Row 6: without a target, only
    // resolvedOpenFolder falls back on the folder that holds the selected items.
    const std::vector<Case> cases = {
        {{file}, docs, {file}, docs, docs},
        {{sub}, docs, {sub}, sub, sub},
        {{file, sub}, path("Elsewhere"), {file, sub}, root(), path("Elsewhere")},
        {{}, docs, {docs}, docs, docs},
        {{}, std::nullopt, {}, std::nullopt, std::nullopt},
        {{}, docs + "/Gone", {docs + "/Gone"}, docs, docs + "/Gone"},
        {{file, sub}, std::nullopt, {file, sub}, std::nullopt, docs},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Adds the row number to any failure, since the four comparisons look the same for every
        // row.
        SCOPED_TRACE(i);
        const auto sync =
            finderSync(FinderSyncHost::MenuKind::contextualMenuForItems, cases[i].selection, cases[i].target);
        // The explicit selection never takes in the target: in row 3 it stays empty while
        // selectedPaths returns the folder.
        EXPECT_EQ(sync->explicitlySelectedPaths(), cases[i].selection);
        EXPECT_EQ(sync->selectedPaths(), cases[i].selectedPaths);
        EXPECT_EQ(sync->targetedFolderPath(), cases[i].targetedFolder);
        EXPECT_EQ(sync->resolvedOpenFolder(), cases[i].openFolder);
    }
}

TEST_F(FinderSyncQueryTest, ImageSelectionsNeedEveryItemToBeAnImage) {
    const std::string docs = make("Docs/");
    const std::string one = make("Docs/one.png");
    const std::string two = make("Docs/two.gif");
    const std::string text = make("Docs/notes.txt");
    auto sync = finderSync(FinderSyncHost::MenuKind::contextualMenuForItems, {one}, docs);
    EXPECT_EQ(sync->singleSelectedImagePath(), one);
    EXPECT_EQ(sync->allImageSelection(), std::vector<std::string>{one});
    sync = finderSync(FinderSyncHost::MenuKind::contextualMenuForItems, {one, two}, docs);
    // More than one image gives no value instead of the first image, so a caller cannot act on an
    // arbitrary one.
    EXPECT_EQ(sync->singleSelectedImagePath(), std::nullopt);
    // The extra parentheses are needed because the preprocessor would split the macro's arguments
    // at the comma inside the braces.
    EXPECT_EQ(sync->allImageSelection(), (std::vector<std::string>{one, two}));
    sync = finderSync(FinderSyncHost::MenuKind::contextualMenuForItems, {one, two, text}, docs);
    EXPECT_EQ(sync->singleSelectedImagePath(), std::nullopt);
    // One text file makes the result nullopt, which is neither an empty list nor the two images
    // that remain.
    EXPECT_EQ(sync->allImageSelection(), std::nullopt);
}

} // namespace
} // namespace veltrip
