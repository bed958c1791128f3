#pragma once

#include "VeltripCore/Destinations/FolderlessView.h"
#include "VeltripCore/Foundation/FileManagerName.h"
#include "VeltripCore/Shelf/Shelf.h"
#include "VeltripCore/Shelf/ShelfDockGeometry.h"
#include "VeltripCore/Shelf/ShelfDragFollow.h"
#include "VeltripCore/Shelf/ShelfDragPolicy.h"
#include "VeltripCore/Shelf/ShelfDrop.h"
#include "VeltripCore/Shelf/ShelfHerePolicy.h"
#include "VeltripCore/Shelf/ShelfStatePolicy.h"
#include "VeltripCore/StoredLists/ShelfSets.h"
#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/MainQueue.h"
#include "VeltripPlatform/SerialQueue.h"
#include "VeltripPlatform/Workspace.h"
#include "VeltripPlatform/XdgPaths.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veltrip {

// The Shelf as the app holds it: the staged items with their selection and missing marks, the
// transfer destination, the saved sets and the layout state the Shelf's windows share. It is the only
// code that changes the item list, and it writes shelf.json after every change. Main thread only;
// only the copy to the Desktop leaves it, and that never touches the model.
class ShelfModel {
public:
    enum class Property {
        items,
        selectedIDs,
        missingItemIDs,
        activeDestination,
        savedSets,
        isCollapsed,
        emptyUntucked,
        shelfPosition,
        dockEdge,
        expandedContentHeight,
        finderFolderBlocked,
        accessibilityNeeded,
        fileManager,
        windowsUnseen,
        folderlessView,
    };
    // Told just before a property is assigned: read the new value once the call that changes it has
    // returned (a later turn of the main queue). Operations that compare first stay silent when
    // nothing changes.
    using Observer = std::function<void(Property)>;

    struct Services {
        MainQueue& mainQueue;
        Workspace& workspace;
        // Copies one item, folders whole, never replacing; runs off the main thread.
        std::function<FileSystem::Error(const std::string& source, const std::string& destination)> copy =
            FileSystem::copy;
        std::function<std::string()> desktopDir = XdgPaths::desktopDir;
    };

    // Loads the items and the saved sets; writes nothing until the list first changes.
    ShelfModel(std::string storeURL, Services services);
    ~ShelfModel();
    ShelfModel(const ShelfModel&) = delete;
    ShelfModel& operator=(const ShelfModel&) = delete;

    int observe(Observer observer);
    void stopObserving(int token);

    const std::vector<Shelf::Item>& items() const { return items_; }
    // May hold ids of items that are gone: readers intersect it with the items.
    const std::set<std::string>& selectedIDs() const { return selectedIDs_; }
    const std::set<std::string>& missingItemIDs() const { return missingItemIDs_; }
    const std::optional<ShelfHerePolicy::Destination>& activeDestination() const {
        return activeDestination_;
    }
    const std::vector<ShelfSets::ShelfSet>& savedSets() const { return savedSets_; }
    bool isCollapsed() const { return isCollapsed_; }
    bool emptyUntucked() const { return emptyUntucked_; }
    ShelfDockGeometry::Position shelfPosition() const { return shelfPosition_; }
    ShelfDockGeometry::Edge dockEdge() const { return dockEdge_; }
    double expandedContentHeight() const { return expandedContentHeight_; }
    bool finderFolderBlocked() const { return finderFolderBlocked_; }
    bool accessibilityNeeded() const { return accessibilityNeeded_; }
    // What the Shelf's texts call the file manager it works with.
    const FileManagerName& fileManager() const { return fileManager_; }
    // The session hides the file manager's windows, so no front folder can be known.
    bool windowsUnseen() const { return windowsUnseen_; }
    // What the front file-manager window shows in place of a folder, where it says so.
    const std::optional<FolderlessView>& folderlessView() const { return folderlessView_; }

    // Set by the Shelf's views and its panel controller.
    void setCollapsed(bool collapsed);
    void setEmptyUntucked(bool untucked);
    void setExpandedContentHeight(double height);
    void setFinderFolderBlocked(bool blocked);
    void setAccessibilityNeeded(bool needed);
    // `tellsFolders` false: the file manager tells no program its folders, so no setting helps.
    void setFileManager(const FileManagerName& fileManager, bool tellsFolders = true);
    bool fileManagerTellsFolders() const { return fileManagerTellsFolders_; }
    void setWindowsUnseen(bool unseen);
    void setFolderlessView(const std::optional<FolderlessView>& view);
    // The panel controller's copy of the position setting; the Shelf's own menu goes through
    // selectPosition.
    void setShelfPosition(ShelfDockGeometry::Position position);

    // The card's buttons and menus; installed by the panel controller, holding nothing of it strongly.
    std::function<void()> onMoveHere;
    std::function<void()> onCopyHere;
    std::function<void(const std::vector<std::string>& paths)> onImageTools;
    std::function<void(const std::string& folderName)> onNewFolder;
    std::function<void(ShelfDockGeometry::Position position)> onSelectPosition;
    std::function<void()> onRequestHide;

    // Appends the new normalised paths. A path that is not valid UTF-8 is left out with one log line:
    // it could never be written to shelf.json.
    ShelfDrop::AddResult add(const std::vector<std::string>& paths);
    // Takes the items with these paths off the Shelf; paths not on it are ignored.
    void remove(const std::vector<std::string>& paths);
    // A row's remove button: saves even when the item was already gone.
    void remove(const Shelf::Item& item);
    void removeItems(const std::set<std::string>& ids);
    void clear();
    void select(const std::set<std::string>& ids);

    void refreshMissingItems();
    ShelfStatePolicy::Cleanup cleanupMissingItems();
    // What a "Move Here" or "Copy Here" from the Shelf would transfer: the valid selection, else the
    // whole Shelf, existing paths only. Marks every vanished item missing.
    ShelfStatePolicy::TransferPlan prepareTransferHere();
    void updateDestination(const std::optional<ShelfHerePolicy::Destination>& destination);

    void syncDockEdge(ShelfDockGeometry::Edge edge);
    void selectPosition(ShelfDockGeometry::Position position);

    void saveCurrentAsSet(const std::string& name);
    void restoreSet(const ShelfSets::ShelfSet& set);
    void deleteSet(const ShelfSets::ShelfSet& set);
    void refreshSavedSets();

    bool collapsesToRail() const;
    bool showsDestinationLine() const;
    std::string countText() const;
    std::string transferScopeText() const;
    long long transferCandidateCount() const;

    ShelfDragPolicy::Plan dragPlan(const std::vector<std::string>& rowIDs);
    // Once the target has said what it did. A file it moved though offered a copy, then or later, is
    // followed into the folder of the window that took the drop (`dropWindow`, read through
    // `folderOfWindow`), else the Shelf's folder, once it is found there: looked for a while after
    // the drop, and whenever the rows are checked for missing files until the next drag.
    void completeDrag(const ShelfDragPolicy::Plan& plan, ShelfDragPolicy::CompletionOperation operation,
                      std::optional<std::uint32_t> dropWindow = std::nullopt);
    // The folder a file-manager window shows; installed by the panel controller.
    std::function<std::optional<std::string>(std::uint32_t window)> folderOfWindow;
    // How often and how long the files of a drop are looked for after it.
    static constexpr std::chrono::milliseconds dragFollowInterval{250};
    static constexpr int dragFollowLooks = 480;

    // File actions (ShelfModelFileActions.cpp). Missing items are left alone.
    void reveal(const Shelf::Item& item);
    void openInFinder(const Shelf::Item& item);
    // By the name's extension in the shared MIME database; never a folder. Reads no contents.
    bool isImage(const Shelf::Item& item) const;
    void runImageTools(const std::set<std::string>& ids);
    // Copies the items to the Desktop under free names in the background, then reveals the copies.
    void copyToDesktop(const std::set<std::string>& ids);
    // Runs `done` on the main queue once every copy to the Desktop asked for so far has ended.
    void afterDesktopCopies(std::function<void()> done);
    // Stores image data that came without a file under "Dropped Images" and stages it.
    std::optional<std::string> addDroppedImage(const std::string& data, const std::string& fileExtension);
    // Opens the set's folders and reveals its files together.
    void reopenWorkspace(const ShelfSets::ShelfSet& set);

    // The existence test of the Shelf: links are followed, so a link to a vanished target is missing.
    static bool exists(const std::string& path);

private:
    template <class T> void assign(Property property, T& field, T value);
    template <class T> void assignIfChanged(Property property, T& field, T value);
    void save();
    void pruneSelection();
    std::set<std::string> itemIDs() const;
    long long validSelectedCount() const;
    void followDraggedFiles();
    void lookForDraggedFiles(unsigned drag, int looksLeft);
    void follow(const std::vector<ShelfDragFollow::Moved>& moved);

    std::vector<Shelf::Item> items_;
    std::set<std::string> selectedIDs_;
    std::set<std::string> missingItemIDs_;
    std::optional<ShelfHerePolicy::Destination> activeDestination_;
    std::vector<ShelfSets::ShelfSet> savedSets_;
    bool isCollapsed_ = false;
    bool emptyUntucked_ = false;
    ShelfDockGeometry::Position shelfPosition_;
    ShelfDockGeometry::Edge dockEdge_ = ShelfDockGeometry::Edge::right;
    double expandedContentHeight_ = 0;
    bool finderFolderBlocked_ = false;
    bool accessibilityNeeded_ = false;
    FileManagerName fileManager_;
    bool fileManagerTellsFolders_ = true;
    bool windowsUnseen_ = false;
    std::optional<FolderlessView> folderlessView_;
    // The files of the last drag as they were when it began, until they are followed; and the folder
    // its drop went into, once it finished.
    std::map<std::string, FileIdentity> draggedFiles_;
    std::optional<std::string> dropFolder_;
    // Which drag the looks after a drop belong to.
    unsigned followGeneration_ = 0;

    std::string storeURL_;
    Services services_;
    // A store file this version could not read is set aside before the first save replaces it.
    bool storeNeedsSettingAside_ = false;
    std::map<int, Observer> observers_;
    int nextObserverToken_ = 1;
    // Work posted back to the main queue runs only while the model (and so its services) is alive.
    std::shared_ptr<ShelfModel*> lifetime_;
    // Last, so it is stopped first: copies already asked for finish before the model goes.
    SerialQueue desktopCopies_;
};

} // namespace veltrip
