/*
 * Checks how a menu tree prints as an indented outline and how a slash-separated title path leads
 * to one item that can be chosen. Each test builds its tree through sampleTree(), so a changed
 * title, tag or enabled flag there has to be matched in the expected outline and in both case
 * tables. A lookup yields an item or an error text, and the tables cover the two outcomes
 * separately.
 */
#include "VeltripExtension/MenuItem.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

MenuItem sampleTree() {
    MenuItem root = MenuItem::menu("Veltrip");
    root.submenu.push_back(MenuItem::command("Show Shelf", "tray.full", MenuAction::showShelf));
    MenuItem copyTo = MenuItem::menu("Copy to", "doc.on.doc");
    copyTo.submenu.push_back(MenuItem::command("Desktop", "folder", MenuAction::copyToFavorite, 0));
    // The slash belongs to the title, so a path has to write it as \/ to keep it from splitting
    // the title in two.
    copyTo.submenu.push_back(MenuItem::command("a/b", "folder", MenuAction::copyToFavorite, 1));
    copyTo.submenu.push_back(MenuItem::separator());
    copyTo.submenu.push_back(
        MenuItem::command("Choose Folder…", "folder.badge.plus", MenuAction::copyToFavorite, -1));
    // With a title and no action this prints without a tag. It is also disabled, yet choosing it
    // reports that it does nothing, so that reason comes before the disabled one.
    MenuItem header;
    header.title = "Shelf Sets";
    header.enabled = false;
    MenuItem off = MenuItem::command("Move Shelf Here", "", MenuAction::moveShelfHere);
    off.enabled = false;
    // push_back stores a copy, so the submenu has to be filled by now.
    root.submenu.push_back(copyTo);
    root.submenu.push_back(MenuItem::separator());
    root.submenu.push_back(header);
    root.submenu.push_back(off);
    return root;
}

TEST(MenuTree, PrintsTitlesTagsStateAndSeparatorsAsAnOutline) {
    EXPECT_EQ(MenuTree::print(sampleTree()), "Veltrip\n"
                                             "  Show Shelf  (tag 0)\n"
                                             "  Copy to ▸\n"
                                             "    Desktop  (tag 0)\n"
                                             "    a/b  (tag 1)\n"
                                             "    ----\n"
                                             "    Choose Folder…  (tag -1)\n"
                                             "  ----\n"
                                             "  Shelf Sets  (disabled)\n"
                                             "  Move Shelf Here  (tag 0, disabled)\n");
}

TEST(MenuTree, FindsAnItemByItsTitlePath) {
    const MenuItem tree = sampleTree();
    struct Case {
        const char* path;
        const char* title;
        long tag;
    };
    // Paths start below the root: "Veltrip" is not part of them.
    for (const Case& c :
         {Case{"Show Shelf", "Show Shelf", 0}, Case{"Copy to/Desktop", "Desktop", 0},
          Case{"Copy to/a\\/b", "a/b", 1}, Case{"Copy to/Choose Folder…", "Choose Folder…", -1}}) {
        const auto found = MenuTree::find(tree, c.path);
        ASSERT_NE(found.item, nullptr) << c.path << ": " << found.error;
        EXPECT_EQ(found.item->title, c.title);
        EXPECT_EQ(found.item->tag, c.tag);
    }
}

TEST(MenuTree, RefusesWhatCannotBeChosen) {
    const MenuItem tree = sampleTree();
    struct Case {
        const char* path;
        const char* error;
    };
    // An unknown title is reported with the whole path, whereas a step below a plain command names
    // the command that has no submenu. An empty path does not stand for the root.
    for (const Case& c :
         {Case{"Copy to", "\"Copy to\" does nothing when chosen"},
          Case{"Copy to/Documents", "no menu item \"Copy to/Documents\""},
          Case{"Show Shelf/More", "\"Show Shelf\" has no submenu"},
          Case{"Shelf Sets", "\"Shelf Sets\" does nothing when chosen"},
          Case{"Move Shelf Here", "\"Move Shelf Here\" is disabled"}, Case{"", "no menu item \"\""}}) {
        const auto found = MenuTree::find(tree, c.path);
        EXPECT_EQ(found.item, nullptr) << c.path;
        EXPECT_EQ(found.error, c.error) << c.path;
    }
}

} // namespace
} // namespace veltrip
