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
    // Part of the popup program only: it draws with Qt.
    QIcon toolbarItemImage();

    MenuItem menu(FinderSyncHost::MenuKind kind);
    // Runs the item's action, as choosing it from the menu does.
    void perform(const MenuItem& item);

    void moveToFavorite(const MenuItem& sender);
    void copyToFavorite(const MenuItem& sender);
    void repeatLastTransfer(const MenuItem& sender);
    void showShelf(const MenuItem& sender);
    void showActivityHistory(const MenuItem& sender);
    void showPreferences(const MenuItem& sender);
    void reopenShelfSet(const MenuItem& sender);
    void moveShelfHere(const MenuItem& sender);
    void copyShelfHere(const MenuItem& sender);
    void addCurrentFolderToFavorites(const MenuItem& sender);
    void batchRename(const MenuItem& sender);
    void renameFile(const MenuItem& sender);
    void copyImage(const MenuItem& sender);
    void imageTools(const MenuItem& sender);
    void editTags(const MenuItem& sender);
    void compress(const MenuItem& sender);
    void extractArchive(const MenuItem& sender);
    void smartSelect(const MenuItem& sender);
    void compareSync(const MenuItem& sender);
    void scanDuplicates(const MenuItem& sender);
    void tidyFolder(const MenuItem& sender);
    void quickActionMove(const MenuItem& sender);
    void quickActionCopy(const MenuItem& sender);
    void quickActionReopen(const MenuItem& sender);
    void quickActionRenamePreset(const MenuItem& sender);
    void quickActionSyncPreset(const MenuItem& sender);
    void moveToTrash(const MenuItem& sender);
    void deleteImmediately(const MenuItem& sender);
    void copyToDesktop(const MenuItem& sender);
    void copyReference(const MenuItem& sender);
    void openHere(const MenuItem& sender);
    void copyCdCommand(const MenuItem& sender);
    void addToShelf(const MenuItem* sender);

    // The selection queries the menu and the actions share.
    const std::vector<std::string>& explicitlySelectedPaths() const;
    std::vector<std::string> selectedPaths() const;
    static std::string folderDestination(const std::string& path);
    // Something that exists at the path and is a folder (a link to one counts).
    static bool isFolder(const std::string& path);
    std::optional<std::string> targetedFolderPath() const;
    std::optional<std::string> resolvedOpenFolder() const;
    static bool isImagePath(const std::string& path);
    std::optional<std::string> singleSelectedImagePath() const;
    std::optional<std::vector<std::string>> allImageSelection() const;

    void sendCommand(const VTCommand& command);
    void launchContainerApp(bool activate);

private:
    // The lists come from the menu build's one reading of the stored lists.
    MenuItem shelfMenuItem(bool shelfHereEnabled, bool canAddCurrentDestination, bool includeAddToShelf,
                           bool itemsSurface, const std::vector<ShelfSets::ShelfSet>& sets);
    MenuItem destinationSubmenu(const std::string& title, const std::string& symbol, MenuAction action,
                                const Favorites::MenuDestinations& destinations);
    bool isAllImageSelection() const;

    void sendToFavorite(VTCommand::Verb verb, const MenuItem& sender);
    void sendShelfHere(VTCommand::Verb verb);
    void sendSelection(VTCommand::Verb verb, const std::string& name);
    void sendQuickActionTransfer(VTCommand::Verb verb, const MenuItem& sender);
    void sendSelectionOrFolder(VTCommand::Verb verb, const std::string& name, const MenuItem& sender);

    FinderSyncHost host_;
    std::string programPath_;
    RunningTest isAppRunning_;
    SystemLog log_;
};

} // namespace veltrip
