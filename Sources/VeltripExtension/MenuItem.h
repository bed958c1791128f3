#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrip {

// What choosing a menu item asks the menu program to do; each has its row in MenuCommand's table.
// addToShelf stays last: the table's check walks the actions up to it.
enum class MenuAction {
    moveToFavorite,
    copyToFavorite,
    repeatLastTransfer,
    showShelf,
    showActivityHistory,
    showPreferences,
    reopenShelfSet,
    moveShelfHere,
    copyShelfHere,
    addCurrentFolderToFavorites,
    batchRename,
    renameFile,
    copyImage,
    imageTools,
    editTags,
    compress,
    extractArchive,
    smartSelect,
    compareSync,
    scanDuplicates,
    tidyFolder,
    quickActionMove,
    quickActionCopy,
    quickActionReopen,
    quickActionRenamePreset,
    quickActionSyncPreset,
    moveToTrash,
    deleteImmediately,
    copyToDesktop,
    copyReference,
    openHere,
    copyCdCommand,
    addToShelf,
};

// One entry of a menu, or a whole menu: the root is an item whose submenu is the menu. Built fresh
// for every request and rendered either as a popup or as text.
struct MenuItem {
    enum class Tint { text, red };

    std::string title;
    // The symbol name the item's image is drawn from; empty for no image.
    std::string symbol;
    // Red for an item that destroys; otherwise the image takes the menu's text colour.
    Tint tint = Tint::text;
    std::optional<MenuAction> action;
    // The only data an action receives from its item, besides the destination below.
    long tag = 0;
    bool enabled = true;
    bool isSeparator = false;
    // The folder a destination item showed, so that an action can tell when the list it came from
    // changed between showing the menu and choosing from it.
    std::optional<std::string> shownDestination;
    bool hasSubmenu = false;
    std::vector<MenuItem> submenu;

    static MenuItem separator();
    static MenuItem menu(std::string title, std::string symbol = {});
    static MenuItem command(std::string title, std::string symbol, MenuAction action, long tag = 0);

    bool operator==(const MenuItem&) const = default;
};

namespace MenuTree {

// An indented outline: one line per item, two blanks per level, "▸" after an item that opens a
// submenu, the tag of every item that runs an action, "disabled" where it applies, and "----" for a
// separator.
std::string print(const MenuItem& root);

// The item at a path of titles below the root, such as "Veltrip/Copy to/Desktop"; "\/" stands for a
// slash inside a title. Fails with a message when no enabled item with an action is at that path.
struct Found {
    const MenuItem* item = nullptr;
    std::string error;
};
Found find(const MenuItem& root, std::string_view titlePath);

} // namespace MenuTree

} // namespace veltrip
