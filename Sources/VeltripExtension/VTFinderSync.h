#pragma once

#include "VeltripExtension/MenuItem.h"

#include "VeltripCore/Channel/VTCommand.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/StoredLists/ShelfSets.h"

#include "VeltripPlatform/FinderSyncHost.h"
#include "VeltripPlatform/SystemLog.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QIcon;

namespace veltrip {

// The menu program's principal class: it builds the file manager's menu for one click and turns the
// chosen item into a command for the app. It keeps no state besides the click's facts: every list and
// every file-system fact is read afresh when a menu is built and again when an item is chosen. A menu
// build reads the stored lists from one snapshot of the app-group suite.
class VTFinderSync {
public:
    using RunningTest = std::function<bool()>;

    // `programPath` is where this program runs from; the app is looked for beside it.
    // `isAppRunning` answers whether the app already holds its instance lock.
    VTFinderSync(FinderSyncHost host, std::string programPath, RunningTest isAppRunning,
                 SystemLog::Echo echo = {});

    static std::string toolbarItemName();
    static std::string toolbarItemToolTip();
    // What the file managers' Veltrip entries say of themselves: each opens this menu.
    static std::string menuEntryComment();
    // Part of the popup program only: it draws with Qt.
    QIcon toolbarItemImage();

    MenuItem menu(FinderSyncHost::MenuKind kind);
    // Runs the item's action, as choosing it from the menu does: its row of the command table reads
    // what it needs now, then either logs why it is ignored or logs its dispatch line and sends.
    // False when a command could not be queued.
    bool perform(const MenuItem& item);

    // The selection queries the menu and the actions share.
    const std::vector<std::string>& explicitlySelectedPaths() const;
    std::vector<std::string> selectedPaths() const;
    static std::string folderDestination(const std::string& path);
    // Something that exists at the path and is a folder (a link to one counts).
    static bool isFolder(const std::string& path);
    std::optional<std::string> targetedFolderPath() const;
    // The folder the click was over, as the file manager named it.
    const std::optional<std::string>& targetedURLPath() const;
    std::optional<std::string> resolvedOpenFolder() const;
    static bool isImagePath(const std::string& path);
    std::optional<std::string> singleSelectedImagePath() const;
    std::optional<std::vector<std::string>> allImageSelection() const;

    // False when the command could not be queued (said in the system log); the app is started and the
    // doorbell rung all the same.
    bool sendCommand(const VTCommand& command);
    void launchContainerApp(bool activate);

private:
    // The lists come from the menu build's one reading of the stored lists.
    MenuItem shelfMenuItem(bool shelfHereEnabled, bool canAddCurrentDestination, bool includeAddToShelf,
                           bool itemsSurface, const std::vector<ShelfSets::Summary>& sets);
    MenuItem destinationSubmenu(const std::string& title, const std::string& symbol, MenuAction action,
                                const Favorites::MenuDestinations& destinations);
    bool isAllImageSelection() const;

    FinderSyncHost host_;
    std::string programPath_;
    RunningTest isAppRunning_;
    SystemLog log_;
};

} // namespace veltrip
