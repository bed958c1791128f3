/*
 * Turns the facts of one click into a menu plan. The plan function first works out the open-in
 * kinds, since whether any remain decides if the open entry appears, and then picks a row table by
 * surface. Each table lists candidate entries in display order beside a condition, and entries
 * whose condition fails are dropped. Nothing is kept between calls, so equal contexts give equal
 * plans.
 */
#include "VeltripCore/Destinations/FinderMenuPolicy.h"

#include <initializer_list>
#include <utility>

namespace veltrip::FinderMenuPolicy {

namespace {

using Item = FinderMenuTopLevelItem;
using Row = std::pair<Item, bool>;

// Keeps the rows' order, so a table's layout is the menu's layout. Rows are evaluated before the
// call, so a condition can't depend on another row having been dropped.
std::vector<Item> included(std::initializer_list<Row> rows) {
    std::vector<Item> items;
    for (const auto& [item, shown] : rows) {
        if (shown)
            items.push_back(item);
    }
    return items;
}

// The rows of one group stand next to each other: the shelf entries, then send, change,
// findCompare, copyOpen, recents and manage. Moving a row out of its run would bring extra
// separators, as these go between neighbours of different groups.
std::vector<Item> itemsMenu(const FinderMenuContext& c, bool hasOpenKinds) {
    const bool explicitSelection = c.hasExplicitSelection;
    const bool scoped = explicitSelection || c.hasTargetFolder;
    // One row serves both rename entries, so they can't appear together. Three selected items give
    // batchRename; one gives singleFileRename. With neither a single nor an explicit selection the
    // choice falls on batchRename, but showsRename then drops the row.
    const Item rename = c.isSingleSelection ? Item::singleFileRename : Item::batchRename;
    const bool showsRename = c.isSingleSelection || explicitSelection;
    return included({
        {Item::addToShelf, explicitSelection},
        {Item::shelf, true},
        {Item::repeatLastTransfer, explicitSelection && c.hasLastTransfer},
        {Item::moveTo, explicitSelection},
        {Item::copyTo, explicitSelection},
        {Item::copyToDesktop, explicitSelection},
        {Item::moveToTrash, explicitSelection},
        {rename, showsRename},
        {Item::editTags, explicitSelection},
        {Item::compress, explicitSelection},
        {Item::extract, c.isSingleZipSelection},
        {Item::imageTools, c.isImageSelection},
        {Item::smartSelect, scoped},
        {Item::compareSync, scoped},
        {Item::duplicateScan, c.hasTargetFolder},
        {Item::tidyFolder, c.hasTargetFolder},
        {Item::copyReferences, c.hasSelection},
        {Item::copyImage, c.isSingleImageSelection},
        {Item::open, hasOpenKinds},
        {Item::quickActions, c.hasQuickActions},
        {Item::activityHistory, true},
        {Item::deleteImmediately, explicitSelection},
        {Item::preferences, true},
    });
}

// Serves both the container and the sidebar. Entries that change or send selected items have no
// row here, whatever the selection flags say.
std::vector<Item> folderMenu(const FinderMenuContext& c, bool hasOpenKinds) {
    return included({
        {Item::addToShelf, c.hasSelection},
        {Item::shelf, true},
        {Item::smartSelect, c.hasTargetFolder},
        {Item::compareSync, c.hasTargetFolder},
        {Item::duplicateScan, c.hasTargetFolder},
        {Item::tidyFolder, c.hasTargetFolder},
        {Item::copyReferences, c.hasSelection},
        {Item::open, hasOpenKinds},
        {Item::quickActions, c.hasQuickActions},
        {Item::activityHistory, true},
        {Item::preferences, true},
    });
}

std::vector<Item> toolbarMenu(const FinderMenuContext& c) {
    return included({
        {Item::shelf, true},
        {Item::addToShelf, c.hasSelection},
    });
}

} // namespace

// The kinds keep the order of allCases. With canOpen false the list stays empty whatever is
// installed, and the open entry goes with it.
FinderMenuPlan plan(const FinderMenuContext& context) {
    FinderMenuPlan result;
    if (context.canOpen) {
        for (OpenAppKind kind : OpenAppKinds::allCases) {
            if (context.openAppAvailability.contains(kind))
                result.openKinds.push_back(kind);
        }
    }
    // Set for every surface, independently of which entries are chosen below.
    result.shelfHereEnabled = context.hasTargetFolder;
    const bool hasOpenKinds = !result.openKinds.empty();
    switch (context.surface) {
    case FinderMenuSurface::items:
        result.topLevelItems = itemsMenu(context, hasOpenKinds);
        break;
    case FinderMenuSurface::container:
    case FinderMenuSurface::sidebar:
        result.topLevelItems = folderMenu(context, hasOpenKinds);
        break;
    case FinderMenuSurface::toolbar:
        result.topLevelItems = toolbarMenu(context);
        break;
    }
    return result;
}

// Has a case for each entry and no default, so a compiler that checks enum switches can point out
// a new entry without a group.
FinderMenuGroup group(FinderMenuTopLevelItem item) {
    switch (item) {
    case Item::addToShelf:
    case Item::shelf:
        return FinderMenuGroup::shelf;
    case Item::copyReferences:
    case Item::copyImage:
    case Item::open:
        return FinderMenuGroup::copyOpen;
    case Item::imageTools:
    case Item::batchRename:
    case Item::singleFileRename:
    case Item::editTags:
    case Item::compress:
    case Item::extract:
        return FinderMenuGroup::change;
    case Item::smartSelect:
    case Item::compareSync:
    case Item::duplicateScan:
    case Item::tidyFolder:
        return FinderMenuGroup::findCompare;
    case Item::repeatLastTransfer:
    case Item::moveTo:
    case Item::copyTo:
    case Item::copyToDesktop:
    case Item::moveToTrash:
        return FinderMenuGroup::send;
    case Item::quickActions:
    case Item::activityHistory:
        return FinderMenuGroup::recents;
    case Item::deleteImmediately:
    case Item::preferences:
        return FinderMenuGroup::manage;
    }
    return FinderMenuGroup::manage;
}

std::string compareSyncTitle(bool isTwoFolderSelection) {
    return isTwoFolderSelection ? "Compare These 2 Folders\u2026" : "Compare Folders\u2026";
}

} // namespace veltrip::FinderMenuPolicy
