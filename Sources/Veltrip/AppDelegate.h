#pragma once

#include "VeltripCore/FileOpKind.h"
#include "VeltripCore/VTCommand.h"

#include "VeltripDesktop/QtMainQueue.h"
#include "VeltripPlatform/SerialQueue.h"

#include <QObject>
#include <QStringList>

#include <string>
#include <vector>

namespace veltrip {

// The one object that owns everything in the app for the process lifetime: the work queues, the
// windows and the wiring between them. Its work is split over several files by feature
// (AppDelegate*.cpp); windows do no file work of their own, they call what this hands them.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(QStringList arguments);
    ~AppDelegate() override;

    // Runs once, on the main thread, from the event loop.
    void applicationDidFinishLaunching();
    // The user started the app again while it runs.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    // Empties the command queue and dispatches each command: on every doorbell and once at launch.
    void drain();
    void process(const VTCommand& command);

    // Menu actions.
    void showActivityHistory();
    void showPreferences();
    void showSetupHealth();

private:
    void logUnhandledVerb(VTCommand::Verb verb);

    // Launch steps whose features live in their own files.
    void seedFavoritesIfNeeded();
    void refreshOpenAppAvailability();
    void installShelfCallbacks();
    void installAppMenuItems();
    void installMenuBarItem();
    void setKeyboardShuttleEnabled(bool enabled);
    void showSetupHealthOnFirstRunIfNeeded();

    // Shelf (AppDelegateShelf.cpp).
    void handleShowShelf(const VTCommand& command);
    void handleAddToShelf(const VTCommand& command);

    // Small handlers and open-in tools (AppDelegateSmallHandlers.cpp).
    void handleOpenHere(const VTCommand& command);
    void handleAddDestinationFavorite(const VTCommand& command);
    void handleReopenWorkspace(const VTCommand& command);
    void handleCopyReference(const VTCommand& command);
    void handleCopyCdCommand(const VTCommand& command);

    // File jobs (AppDelegateFileJobs.cpp, AppDelegateCurrentFolder.cpp, AppDelegateTrash.cpp).
    void handleFileOp(const VTCommand& command, FileOpKind kind);
    void handleCurrentFinderFolderFileOp(const VTCommand& command, FileOpKind kind);
    void handleGatherIntoNewFolder(const std::string& parent, const std::string& requestedName,
                                   const std::vector<std::string>& sources);
    void handleMoveToTrash(const VTCommand& command);
    void handleDeleteImmediately(const VTCommand& command);
    void handleCopyToDesktop(const VTCommand& command);

    // Tools (AppDelegateTools.cpp).
    void handleCopyImage(const VTCommand& command);
    void handleImageTools(const VTCommand& command);
    void handleBatchRename(const VTCommand& command);
    void handleSingleFileRename(const VTCommand& command);
    void handleSmartSelect(const VTCommand& command);
    void handleCompareSync(const VTCommand& command);
    void handleDuplicateScan(const VTCommand& command);
    void handleTidyFolder(const VTCommand& command);
    void handleEditTags(const VTCommand& command);
    void handleArchiveCompress(const VTCommand& command);
    void handleArchiveExtract(const VTCommand& command);

    QStringList arguments_;
    QtMainQueue mainQueue_;
    // File-changing jobs, one at a time.
    SerialQueue fileOpQueue_{"com.olvane.veltrip.fileop"};
    // Read-only scans (hashing, archive listings).
    SerialQueue scanQueue_{"com.olvane.veltrip.scan"};
};

} // namespace veltrip
