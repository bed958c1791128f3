/*
 * Builds the menu tree for one click in three steps: it loads the stored lists from one snapshot,
 * gathers the click's facts into a FinderMenuContext, and turns the plan FinderMenuPolicy makes of
 * them into items, with helpers for the submenus. An item carries its choice as a number, the tag,
 * whose meaning depends on the action: a list position, a kind of menu, or a marker such as -1.
 * The tags given here must agree with what the command's row makes of them when perform runs.
 */
#include "VeltripExtension/VTFinderSync.h"

#include "VeltripExtension/MenuCommand.h"

#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Destinations/FinderMenuPolicy.h"
#include "VeltripCore/Destinations/LastTransfer.h"
#include "VeltripCore/Destinations/QuickActions.h"
#include "VeltripCore/StoredLists/RenamePresets.h"
#include "VeltripCore/StoredLists/ShelfSets.h"
#include "VeltripCore/StoredLists/SyncPresets.h"

#include <algorithm>
#include <utility>

namespace veltrip {

namespace {

constexpr int quickActionsPerKind = 8;

// Without a suite there is no snapshot, and the list loaders are called with nullopt; only the
// open-app setting turns to Preferences::defaults() instead.
std::optional<DefaultsSuite> snapshotOf(const std::optional<DefaultsSuite>& suite) {
    return suite ? std::optional<DefaultsSuite>(suite->snapshot()) : std::nullopt;
}

// The container kind leaves the switch for the final return, so a value outside the enumerators
// would give the container surface too. With no default label, the compiler can warn when a new
// kind is not handled.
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

// Dereferences the lookup without a test, so it may be called only with an action that has a row
// in the command table. An action newly used in this menu needs its row first.
const MenuCommand& row(MenuAction action) {
    return *MenuCommand::of(action);
}

// Each tag is the position in the row's choices, so the third choice gets tag 2. Reordering the
// choices changes what a tag stands for.
MenuItem copyReferencesItem() {
    MenuItem item = MenuItem::menu("Copy Path & Details", "doc.on.clipboard");
    const auto& choices = row(MenuAction::copyReference).choices;
    for (std::size_t tag = 0; tag < choices.size(); ++tag)
        item.submenu.push_back(MenuItem::command(std::string(choices[tag].title),
                                                 std::string(choices[tag].symbol), MenuAction::copyReference,
                                                 long(tag)));
    return item;
}

MenuItem openInItem(const std::vector<OpenAppKind>& kinds) {
    MenuItem item = MenuItem::menu("Open In", "arrow.up.forward.app");
    const auto& choices = row(MenuAction::openHere).choices;
    for (OpenAppKind kind : kinds) {
        // The kind's number is both the index into choices and the tag, so the choices must be
        // ordered by those numbers and reach the highest one. A plan holding only the kind
        // numbered 2 gives a single item with tag 2, not 0.
        const auto tag = std::size_t(OpenAppKinds::number(kind));
        item.submenu.push_back(MenuItem::command(std::string(choices[tag].title),
                                                 std::string(choices[tag].symbol), MenuAction::openHere,
                                                 long(tag)));
    }
    // Added whatever kinds the plan holds, so this submenu is never empty.
    item.submenu.push_back(MenuItem::separator());
    item.submenu.push_back(row(MenuAction::copyCdCommand).item());
    return item;
}

// An item named after its entry, with the action's symbol.
MenuItem entryItem(const QuickActions::Entry& entry, MenuAction action) {
    MenuItem item = row(action).item(entry.tag);
    item.title = entry.title;
    return item;
}

// Sections keep the plan's order, with a separator before each one but the first. Two sections of
// two entries give seven rows: header, two items, separator, header, two items.
MenuItem quickActionsItem(const QuickActions::Plan& plan) {
    MenuItem item = MenuItem::menu("Recents & Presets", "bolt");
    bool first = true;
    for (const auto& section : plan.sections) {
        if (!first)
            item.submenu.push_back(MenuItem::separator());
        first = false;
        // A section title is an item given no action and disabled, so it only labels the entries
        // under it.
        MenuItem header;
        header.title = section.title;
        header.enabled = false;
        item.submenu.push_back(std::move(header));
        for (const auto& entry : section.entries) {
            switch (entry.kind) {
            case QuickActions::Kind::recentDestination: {
                // A recent folder opens into a move and a copy item with the same tag, so the
                // action alone tells them apart. Both also carry the entry's payload as the
                // destination shown.
                MenuItem destination = MenuItem::menu(entry.title, "clock");
                MenuItem move = row(MenuAction::quickActionMove).item(entry.tag);
                MenuItem copy = row(MenuAction::quickActionCopy).item(entry.tag);
                move.shownDestination = entry.payload;
                copy.shownDestination = entry.payload;
                destination.submenu.push_back(std::move(move));
                destination.submenu.push_back(std::move(copy));
                item.submenu.push_back(std::move(destination));
                break;
            }
            case QuickActions::Kind::shelfSet:
                item.submenu.push_back(entryItem(entry, MenuAction::quickActionReopen));
                break;
            case QuickActions::Kind::renamePreset:
                item.submenu.push_back(entryItem(entry, MenuAction::quickActionRenamePreset));
                break;
            case QuickActions::Kind::syncPreset:
                item.submenu.push_back(entryItem(entry, MenuAction::quickActionSyncPreset));
                break;
            }
        }
    }
    return item;
}

} // namespace

// The root's first item is always the one that shows the shelf. A toolbar click adds at most the
// shelf submenu; the other kinds add a nested Veltrip submenu if the plan puts anything in it.
MenuItem VTFinderSync::menu(FinderSyncHost::MenuKind kind) {
    const FinderMenuSurface surface = surfaceFor(kind);
    const bool selectionMenu = kind == FinderSyncHost::MenuKind::contextualMenuForItems;
    const bool toolbarMenu = kind == FinderSyncHost::MenuKind::toolbarItemMenu;
    const auto& explicitSelection = explicitlySelectedPaths();
    // Every stored list of this menu comes from the suite as it stood when the build began; actions
    // read the suite again when an item is chosen.
    const auto suite = snapshotOf(Preferences::appGroupSuite());
    const auto lastTransfer = LastTransfer::load(suite);

    const auto destinations = Favorites::menuDestinations(
        Favorites::loadRecords(suite), Favorites::loadRecents(suite), MenuCommand::recentLimit);
    // The menu shows each set's name and size; its paths are read only when the set is reopened.
    const auto shelfSets = ShelfSets::loadSummaries(suite);
    // With nothing explicitly selected, the plan gets no recents and no rename presets, and those
    // presets are not even loaded. Shelf sets and sync presets are passed either way.
    const bool nothingSelected = explicitSelection.empty();
    const auto quickActions = QuickActions::plan(
        nothingSelected ? std::vector<Favorites::Destination>{} : destinations.recents, shelfSets,
        nothingSelected ? std::vector<RenamePresets::RenamePreset>{} : RenamePresets::load(suite),
        SyncPresets::load(suite), quickActionsPerKind);

    FinderMenuContext context;
    context.surface = surface;
    // A targeted path counts as a selection here but not in the next two facts: a click on a
    // folder's background with nothing chosen can have hasSelection true while
    // hasExplicitSelection and isSingleSelection are false.
    context.hasSelection = !explicitSelection.empty() || host_.targetedPath.has_value();
    context.hasExplicitSelection = !explicitSelection.empty();
    context.isSingleSelection = explicitSelection.size() == 1;
    context.hasTargetFolder = targetedFolderPath().has_value();
    context.canOpen = resolvedOpenFolder().has_value();
    // A stored availability wins, and the conservative default applies when none is stored.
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
    // Add to Shelf is not an item of its own: it is looked up here and handed to shelfMenuItem,
    // which puts it at the top of the shelf submenu. It therefore shows only when the plan lists
    // the shelf as well.
    const bool includeAddToShelf =
        std::find(items.begin(), items.end(), FinderMenuTopLevelItem::addToShelf) != items.end();
    const bool hasShelf = std::find(items.begin(), items.end(), FinderMenuTopLevelItem::shelf) != items.end();

    MenuItem root = MenuItem::menu("Veltrip");
    root.submenu.push_back(row(MenuAction::showShelf).item());

    // Returning here keeps the rest of the plan out of the toolbar menu, and Add to Shelf gets tag
    // 2 in it because the surface is not items.
    if (toolbarMenu) {
        if (hasShelf)
            root.submenu.push_back(shelfMenuItem(plan.shelfHereEnabled, context.hasTargetFolder,
                                                 includeAddToShelf, surface == FinderMenuSurface::items,
                                                 shelfSets));
        return root;
    }

    // Tag 1 stands for the menu of selected items, 2 for the container and sidebar menus. Only
    // rows whose tagRule is menuKind receive it below; other plain items get 0. shelfMenuItem uses
    // the same two numbers for Add to Shelf, so they must change together.
    const long selectionTag = selectionMenu ? 1 : 2;
    MenuItem veltrip = MenuItem::menu("Veltrip", "square.grid.2x2");
    std::optional<FinderMenuPolicy::FinderMenuGroup> lastGroup;
    for (FinderMenuTopLevelItem item : items) {
        // Skipped before its group is looked at, so it cannot bring in a separator or change
        // lastGroup.
        if (item == FinderMenuTopLevelItem::addToShelf)
            continue;
        const auto group = FinderMenuPolicy::group(item);
        // A separator goes in only where the group changes: items of groups A, A, B get one,
        // before B. lastGroup starts empty, so none precedes the first item.
        if (lastGroup && *lastGroup != group)
            veltrip.submenu.push_back(MenuItem::separator());
        lastGroup = group;

        // A plan item with a command row becomes a plain item; one without a row falls through to
        // the branches below, which build submenus.
        if (const MenuCommand* command = MenuCommand::of(item)) {
            MenuItem plainItem =
                command->item(command->tagRule == MenuCommand::TagRule::menuKind ? selectionTag : 0);
            if (item == FinderMenuTopLevelItem::compareSync) {
                // The second folder is tested only when the first one passes.
                const bool twoFolders = selectionMenu && explicitSelection.size() == 2 &&
                                        isFolder(explicitSelection[0]) && isFolder(explicitSelection[1]);
                plainItem.title = FinderMenuPolicy::compareSyncTitle(twoFolders);
            } else if (item == FinderMenuTopLevelItem::repeatLastTransfer && lastTransfer) {
                // The test of lastTransfer guards this dereference; without a stored transfer the
                // item keeps the title from its row.
                plainItem.title = LastTransfer::menuTitle(*lastTransfer);
            }
            veltrip.submenu.push_back(std::move(plainItem));
        } else if (item == FinderMenuTopLevelItem::shelf) {
            veltrip.submenu.push_back(shelfMenuItem(plan.shelfHereEnabled, context.hasTargetFolder,
                                                    includeAddToShelf, surface == FinderMenuSurface::items,
                                                    shelfSets));
        } else if (item == FinderMenuTopLevelItem::copyReferences) {
            veltrip.submenu.push_back(copyReferencesItem());
        } else if (item == FinderMenuTopLevelItem::open) {
            veltrip.submenu.push_back(openInItem(plan.openKinds));
        } else if (item == FinderMenuTopLevelItem::moveTo) {
            veltrip.submenu.push_back(
                destinationSubmenu("Move to", "folder", MenuAction::moveToFavorite, destinations));
        } else if (item == FinderMenuTopLevelItem::copyTo) {
            veltrip.submenu.push_back(
                destinationSubmenu("Copy to", "doc.on.doc", MenuAction::copyToFavorite, destinations));
        } else if (item == FinderMenuTopLevelItem::quickActions) {
            veltrip.submenu.push_back(quickActionsItem(quickActions));
        }
    }
    if (!veltrip.submenu.empty())
        root.submenu.push_back(std::move(veltrip));
    return root;
}

// Serves both the toolbar and the context menus. The move, copy and save items are always present,
// disabled when their flag is false, while Add to Shelf and the stored sets are left out when they
// do not apply.
MenuItem VTFinderSync::shelfMenuItem(bool shelfHereEnabled, bool canAddCurrentDestination,
                                     bool includeAddToShelf, bool itemsSurface,
                                     const std::vector<ShelfSets::Summary>& sets) {
    MenuItem shelf = MenuItem::menu("Shelf", "tray.full");
    if (includeAddToShelf) {
        shelf.submenu.push_back(row(MenuAction::addToShelf).item(itemsSurface ? 1 : 2));
        shelf.submenu.push_back(MenuItem::separator());
    }
    MenuItem moveHere = row(MenuAction::moveShelfHere).item();
    moveHere.enabled = shelfHereEnabled;
    MenuItem copyHere = row(MenuAction::copyShelfHere).item();
    copyHere.enabled = shelfHereEnabled;
    shelf.submenu.push_back(std::move(moveHere));
    shelf.submenu.push_back(std::move(copyHere));
    shelf.submenu.push_back(MenuItem::separator());
    MenuItem save = row(MenuAction::addCurrentFolderToFavorites).item();
    save.enabled = canAddCurrentDestination;
    shelf.submenu.push_back(std::move(save));

    if (!sets.empty()) {
        shelf.submenu.push_back(MenuItem::separator());
        MenuItem reopen = MenuItem::menu("Reopen Shelf Set", "macwindow.on.rectangle");
        for (std::size_t i = 0; i < sets.size(); ++i) {
            // The tag is the set's position in the summaries, and the title adds the path count: a
            // set named Trip with 3 paths reads Trip (3).
            MenuItem set = row(MenuAction::reopenShelfSet).item(long(i));
            set.title = sets[i].name + " (" + std::to_string(sets[i].pathCount) + ")";
            reopen.submenu.push_back(std::move(set));
        }
        shelf.submenu.push_back(std::move(reopen));
    }
    return shelf;
}

// Favorites, recents and the folder chooser share one action and are told apart by tag: favorites
// count from 0, recents from 10000, and -1 is the chooser. Two favorites and one recent give 0, 1,
// 10000 and -1. The ranges stay apart for up to 10000 favorites.
MenuItem VTFinderSync::destinationSubmenu(const std::string& title, const std::string& symbol,
                                          MenuAction action,
                                          const Favorites::MenuDestinations& destinations) {
    MenuItem menu = MenuItem::menu(title, symbol);
    for (std::size_t i = 0; i < destinations.favorites.size(); ++i) {
        MenuItem item =
            MenuItem::command(destinations.favorites[i].displayLabel(), "folder", action, long(i));
        // The tag is only a position, and the lists are read again when an item is chosen, so the
        // item also keeps the path its row showed.
        item.shownDestination = destinations.favorites[i].path;
        menu.submenu.push_back(std::move(item));
    }
    // This separator needs both lists to hold something, the later one needs either. With both
    // empty, the chooser stands alone with no separator above it.
    if (!destinations.favorites.empty() && !destinations.recents.empty())
        menu.submenu.push_back(MenuItem::separator());
    for (std::size_t i = 0; i < destinations.recents.size(); ++i) {
        MenuItem item =
            MenuItem::command(destinations.recents[i].displayLabel(), "clock", action, 10000 + long(i));
        item.shownDestination = destinations.recents[i].path;
        menu.submenu.push_back(std::move(item));
    }
    if (!destinations.favorites.empty() || !destinations.recents.empty())
        menu.submenu.push_back(MenuItem::separator());
    menu.submenu.push_back(MenuItem::command("Choose Folder…", "folder.badge.plus", action, -1));
    return menu;
}

} // namespace veltrip
