#include "VeltripExtension/VTFinderSync.h"

#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Destinations/FinderMenuPolicy.h"
#include "VeltripCore/Destinations/LastTransfer.h"
#include "VeltripCore/Destinations/QuickActions.h"
#include "VeltripCore/References/ReferenceCopyKind.h"
#include "VeltripCore/StoredLists/RenamePresets.h"
#include "VeltripCore/StoredLists/ShelfSets.h"
#include "VeltripCore/StoredLists/SyncPresets.h"

#include <algorithm>

namespace veltrip {

namespace {

constexpr std::size_t recentLimit = 8;
constexpr int quickActionsPerKind = 8;

std::optional<DefaultsSuite> snapshotOf(const std::optional<DefaultsSuite>& suite) {
    return suite ? std::optional<DefaultsSuite>(suite->snapshot()) : std::nullopt;
}

FinderMenuSurface surfaceFor(FinderSyncHost::MenuKind kind) {
    switch (kind) {
    case FinderSyncHost::MenuKind::contextualMenuForItems:
        return FinderMenuSurface::items;
    case FinderSyncHost::MenuKind::contextualMenuForSidebar:
        return FinderMenuSurface::sidebar;
    case FinderSyncHost::MenuKind::toolbarItemMenu:
        return FinderMenuSurface::toolbar;
    case FinderSyncHost::MenuKind::contextualMenuForContainer:
        break;
    }
    return FinderMenuSurface::container;
}

struct ReferenceItem {
    ReferenceCopyKind kind;
    const char* title;
    const char* symbol;
};
constexpr ReferenceItem referenceItems[] = {
    {ReferenceCopyKind::path, "Copy Path", "doc.on.doc"},
    {ReferenceCopyKind::name, "Copy Name", "textformat"},
    {ReferenceCopyKind::parent, "Copy Parent Path", "folder"},
    {ReferenceCopyKind::markdown, "Copy as Markdown Link", "link"},
    {ReferenceCopyKind::shell, "Copy Shell-Safe Path", "terminal"},
    {ReferenceCopyKind::info, "Copy Info", "info.circle"},
};

MenuItem copyReferencesItem() {
    MenuItem item = MenuItem::menu("Copy Path & Details", "doc.on.clipboard");
    for (const auto& reference : referenceItems) {
        long tag = long(std::find(ReferenceCopyKinds::allCases.begin(), ReferenceCopyKinds::allCases.end(),
                                  reference.kind) -
                        ReferenceCopyKinds::allCases.begin());
        item.submenu.push_back(
            MenuItem::command(reference.title, reference.symbol, MenuAction::copyReference, tag));
    }
    return item;
}

MenuItem openInItem(const std::vector<OpenAppKind>& kinds) {
    MenuItem item = MenuItem::menu("Open In", "arrow.up.forward.app");
    for (OpenAppKind kind : kinds) {
        const long tag = OpenAppKinds::number(kind);
        switch (kind) {
        case OpenAppKind::terminal:
            item.submenu.push_back(
                MenuItem::command("Open in Terminal", "terminal", MenuAction::openHere, tag));
            break;
        case OpenAppKind::iterm:
            item.submenu.push_back(MenuItem::command("Open in iTerm", "terminal", MenuAction::openHere, tag));
            break;
        case OpenAppKind::editor:
            item.submenu.push_back(MenuItem::command(
                "Open in Editor", "chevron.left.forwardslash.chevron.right", MenuAction::openHere, tag));
            break;
        }
    }
    item.submenu.push_back(MenuItem::separator());
    item.submenu.push_back(MenuItem::command("Copy “cd” Command", "terminal", MenuAction::copyCdCommand));
    return item;
}

MenuItem quickActionsItem(const QuickActions::Plan& plan) {
    MenuItem item = MenuItem::menu("Recents & Presets", "bolt");
    bool first = true;
    for (const auto& section : plan.sections) {
        if (!first)
            item.submenu.push_back(MenuItem::separator());
        first = false;
        MenuItem header;
        header.title = section.title;
        header.enabled = false;
        item.submenu.push_back(header);
        for (const auto& entry : section.entries) {
            switch (entry.kind) {
            case QuickActions::Kind::recentDestination: {
                MenuItem destination = MenuItem::menu(entry.title, "clock");
                MenuItem move =
                    MenuItem::command("Move Here", "folder", MenuAction::quickActionMove, entry.tag);
                MenuItem copy =
                    MenuItem::command("Copy Here", "doc.on.doc", MenuAction::quickActionCopy, entry.tag);
                move.shownDestination = entry.payload;
                copy.shownDestination = entry.payload;
                destination.submenu = {move, copy};
                item.submenu.push_back(destination);
                break;
            }
            case QuickActions::Kind::shelfSet:
                item.submenu.push_back(
                    MenuItem::command(entry.title, "square.stack", MenuAction::quickActionReopen, entry.tag));
                break;
            case QuickActions::Kind::renamePreset:
                item.submenu.push_back(MenuItem::command(entry.title, "character.cursor.ibeam",
                                                         MenuAction::quickActionRenamePreset, entry.tag));
                break;
            case QuickActions::Kind::syncPreset:
                item.submenu.push_back(MenuItem::command(entry.title, "arrow.triangle.2.circlepath",
                                                         MenuAction::quickActionSyncPreset, entry.tag));
                break;
            }
        }
    }
    return item;
}

} // namespace

MenuItem VTFinderSync::menu(FinderSyncHost::MenuKind kind) {
    const FinderMenuSurface surface = surfaceFor(kind);
    const bool selectionMenu = kind == FinderSyncHost::MenuKind::contextualMenuForItems;
    const bool toolbarMenu = kind == FinderSyncHost::MenuKind::toolbarItemMenu;
    const auto& explicitSelection = explicitlySelectedPaths();
    // Every stored list of this menu comes from the suite as it stood when the build began; actions
    // read the suite again when an item is chosen.
    const auto suite = snapshotOf(Preferences::appGroupSuite());
    const auto lastTransfer = LastTransfer::load(suite);

    const auto destinations = Favorites::menuDestinations(Favorites::loadRecords(suite),
                                                          Favorites::loadRecents(suite), recentLimit);
    const auto shelfSets = ShelfSets::load(suite);
    const bool nothingSelected = explicitSelection.empty();
    const auto quickActions = QuickActions::plan(
        nothingSelected ? std::vector<Favorites::Destination>{} : destinations.recents, shelfSets,
        nothingSelected ? std::vector<RenamePresets::RenamePreset>{} : RenamePresets::load(suite),
        SyncPresets::load(suite), quickActionsPerKind);

    FinderMenuContext context;
    context.surface = surface;
    context.hasSelection = !explicitSelection.empty() || host_.targetedPath.has_value();
    context.hasExplicitSelection = !explicitSelection.empty();
    context.isSingleSelection = explicitSelection.size() == 1;
    context.hasTargetFolder = targetedFolderPath().has_value();
    context.canOpen = resolvedOpenFolder().has_value();
    context.openAppAvailability =
        Preferences::storedOpenAppAvailability(suite ? *suite : Preferences::defaults())
            .value_or(OpenAppAvailability::conservativeDefault());
    context.hasQuickActions = !quickActions.isEmpty();
    context.isSingleZipSelection = Archives::isExtractableZip(explicitSelection);
    context.isSingleImageSelection = singleSelectedImagePath().has_value();
    context.isImageSelection = isAllImageSelection();
    context.hasLastTransfer = lastTransfer.has_value();

    const FinderMenuPlan plan = FinderMenuPolicy::plan(context);
    const auto& items = plan.topLevelItems;
    const bool includeAddToShelf =
        std::find(items.begin(), items.end(), FinderMenuTopLevelItem::addToShelf) != items.end();
    const bool hasShelf = std::find(items.begin(), items.end(), FinderMenuTopLevelItem::shelf) != items.end();

    MenuItem root = MenuItem::menu("Veltrip");
    root.submenu.push_back(MenuItem::command("Show Shelf", "tray.full", MenuAction::showShelf));

    if (toolbarMenu) {
        if (hasShelf)
            root.submenu.push_back(shelfMenuItem(plan.shelfHereEnabled, context.hasTargetFolder,
                                                 includeAddToShelf, surface == FinderMenuSurface::items,
                                                 shelfSets));
        return root;
    }

    const long selectionTag = selectionMenu ? 1 : 2;
    MenuItem veltrip = MenuItem::menu("Veltrip", "square.grid.2x2");
    std::optional<FinderMenuPolicy::FinderMenuGroup> lastGroup;
    for (FinderMenuTopLevelItem item : items) {
        if (item == FinderMenuTopLevelItem::addToShelf)
            continue;
        const auto group = FinderMenuPolicy::group(item);
        if (lastGroup && *lastGroup != group)
            veltrip.submenu.push_back(MenuItem::separator());
        lastGroup = group;

        switch (item) {
        case FinderMenuTopLevelItem::addToShelf:
            break;
        case FinderMenuTopLevelItem::shelf:
            veltrip.submenu.push_back(shelfMenuItem(plan.shelfHereEnabled, context.hasTargetFolder,
                                                    includeAddToShelf, surface == FinderMenuSurface::items,
                                                    shelfSets));
            break;
        case FinderMenuTopLevelItem::copyReferences:
            veltrip.submenu.push_back(copyReferencesItem());
            break;
        case FinderMenuTopLevelItem::copyImage:
            veltrip.submenu.push_back(
                MenuItem::command("Copy as Image", "photo.on.rectangle", MenuAction::copyImage));
            break;
        case FinderMenuTopLevelItem::imageTools:
            veltrip.submenu.push_back(
                MenuItem::command("Resize or Convert Images…", "wand.and.stars", MenuAction::imageTools));
            break;
        case FinderMenuTopLevelItem::batchRename:
            veltrip.submenu.push_back(
                MenuItem::command("Batch Rename…", "character.cursor.ibeam", MenuAction::batchRename));
            break;
        case FinderMenuTopLevelItem::singleFileRename:
            veltrip.submenu.push_back(MenuItem::command("Rename…", "pencil", MenuAction::renameFile));
            break;
        case FinderMenuTopLevelItem::editTags:
            veltrip.submenu.push_back(MenuItem::command("Edit Tags…", "tag", MenuAction::editTags));
            break;
        case FinderMenuTopLevelItem::compress:
            veltrip.submenu.push_back(MenuItem::command("Compress", "archivebox", MenuAction::compress));
            break;
        case FinderMenuTopLevelItem::extract:
            veltrip.submenu.push_back(
                MenuItem::command("Extract…", "archivebox", MenuAction::extractArchive));
            break;
        case FinderMenuTopLevelItem::smartSelect:
            veltrip.submenu.push_back(MenuItem::command("Select Matching…",
                                                        "line.3.horizontal.decrease.circle",
                                                        MenuAction::smartSelect, selectionTag));
            break;
        case FinderMenuTopLevelItem::compareSync: {
            // The second folder is tested only when the first one passes.
            const bool twoFolders = selectionMenu && explicitSelection.size() == 2 &&
                                    isFolder(explicitSelection[0]) && isFolder(explicitSelection[1]);
            veltrip.submenu.push_back(MenuItem::command(FinderMenuPolicy::compareSyncTitle(twoFolders),
                                                        "arrow.left.arrow.right", MenuAction::compareSync,
                                                        selectionTag));
            break;
        }
        case FinderMenuTopLevelItem::duplicateScan:
            veltrip.submenu.push_back(
                MenuItem::command("Find Duplicates…", "square.on.square.dashed", MenuAction::scanDuplicates));
            break;
        case FinderMenuTopLevelItem::tidyFolder:
            veltrip.submenu.push_back(
                MenuItem::command("Tidy This Folder…", "sparkles", MenuAction::tidyFolder));
            break;
        case FinderMenuTopLevelItem::open:
            veltrip.submenu.push_back(openInItem(plan.openKinds));
            break;
        case FinderMenuTopLevelItem::repeatLastTransfer:
            veltrip.submenu.push_back(
                MenuItem::command(lastTransfer ? LastTransfer::menuTitle(*lastTransfer) : "Do It Again",
                                  "arrow.uturn.forward", MenuAction::repeatLastTransfer));
            break;
        case FinderMenuTopLevelItem::moveTo:
            veltrip.submenu.push_back(
                destinationSubmenu("Move to", "folder", MenuAction::moveToFavorite, destinations));
            break;
        case FinderMenuTopLevelItem::copyTo:
            veltrip.submenu.push_back(
                destinationSubmenu("Copy to", "doc.on.doc", MenuAction::copyToFavorite, destinations));
            break;
        case FinderMenuTopLevelItem::copyToDesktop:
            veltrip.submenu.push_back(
                MenuItem::command("Copy to Desktop", "menubar.dock.rectangle", MenuAction::copyToDesktop));
            break;
        case FinderMenuTopLevelItem::moveToTrash:
            veltrip.submenu.push_back(MenuItem::command("Move to Trash", "trash", MenuAction::moveToTrash));
            break;
        case FinderMenuTopLevelItem::deleteImmediately: {
            MenuItem deleteItem =
                MenuItem::command("Delete Immediately…", "trash.slash", MenuAction::deleteImmediately);
            deleteItem.tint = MenuItem::Tint::red;
            veltrip.submenu.push_back(deleteItem);
            break;
        }
        case FinderMenuTopLevelItem::quickActions:
            veltrip.submenu.push_back(quickActionsItem(quickActions));
            break;
        case FinderMenuTopLevelItem::activityHistory:
            veltrip.submenu.push_back(MenuItem::command("Undo & Activity History…", "clock.arrow.circlepath",
                                                        MenuAction::showActivityHistory));
            break;
        case FinderMenuTopLevelItem::preferences:
            veltrip.submenu.push_back(
                MenuItem::command("Settings…", "gearshape", MenuAction::showPreferences));
            break;
        }
    }
    if (!veltrip.submenu.empty())
        root.submenu.push_back(veltrip);
    return root;
}

MenuItem VTFinderSync::shelfMenuItem(bool shelfHereEnabled, bool canAddCurrentDestination,
                                     bool includeAddToShelf, bool itemsSurface,
                                     const std::vector<ShelfSets::ShelfSet>& sets) {
    MenuItem shelf = MenuItem::menu("Shelf", "tray.full");
    if (includeAddToShelf) {
        shelf.submenu.push_back(MenuItem::command("Add to Shelf", "tray.and.arrow.down",
                                                  MenuAction::addToShelf, itemsSurface ? 1 : 2));
        shelf.submenu.push_back(MenuItem::separator());
    }
    MenuItem moveHere =
        MenuItem::command("Move Shelf Here", "arrow.right.doc.on.clipboard", MenuAction::moveShelfHere);
    moveHere.enabled = shelfHereEnabled;
    MenuItem copyHere = MenuItem::command("Copy Shelf Here", "doc.on.doc", MenuAction::copyShelfHere);
    copyHere.enabled = shelfHereEnabled;
    shelf.submenu.push_back(moveHere);
    shelf.submenu.push_back(copyHere);
    shelf.submenu.push_back(MenuItem::separator());
    MenuItem save = MenuItem::command("Save Current Folder as Destination", "folder.badge.plus",
                                      MenuAction::addCurrentFolderToFavorites);
    save.enabled = canAddCurrentDestination;
    shelf.submenu.push_back(save);

    if (!sets.empty()) {
        shelf.submenu.push_back(MenuItem::separator());
        MenuItem reopen = MenuItem::menu("Reopen Shelf Set", "macwindow.on.rectangle");
        for (std::size_t i = 0; i < sets.size(); ++i) {
            reopen.submenu.push_back(
                MenuItem::command(sets[i].name + " (" + std::to_string(sets[i].paths.size()) + ")",
                                  "square.stack", MenuAction::reopenShelfSet, long(i)));
        }
        shelf.submenu.push_back(reopen);
    }
    return shelf;
}

MenuItem VTFinderSync::destinationSubmenu(const std::string& title, const std::string& symbol,
                                          MenuAction action,
                                          const Favorites::MenuDestinations& destinations) {
    MenuItem menu = MenuItem::menu(title, symbol);
    for (std::size_t i = 0; i < destinations.favorites.size(); ++i) {
        MenuItem item =
            MenuItem::command(destinations.favorites[i].displayLabel(), "folder", action, long(i));
        item.shownDestination = destinations.favorites[i].path;
        menu.submenu.push_back(item);
    }
    if (!destinations.favorites.empty() && !destinations.recents.empty())
        menu.submenu.push_back(MenuItem::separator());
    for (std::size_t i = 0; i < destinations.recents.size(); ++i) {
        MenuItem item =
            MenuItem::command(destinations.recents[i].displayLabel(), "clock", action, 10000 + long(i));
        item.shownDestination = destinations.recents[i].path;
        menu.submenu.push_back(item);
    }
    if (!destinations.favorites.empty() || !destinations.recents.empty())
        menu.submenu.push_back(MenuItem::separator());
    menu.submenu.push_back(MenuItem::command("Choose Folder…", "folder.badge.plus", action, -1));
    return menu;
}

} // namespace veltrip
