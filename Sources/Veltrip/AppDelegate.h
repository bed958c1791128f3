#pragma once

#include "Veltrip/ActivityHistoryWindowController.h"
#include "Veltrip/AppAction.h"
#include "Veltrip/AppMenus.h"
#include "Veltrip/AppServices.h"
#include "Veltrip/ResultHUDWindowController.h"
#include "Veltrip/ShelfWindowController.h"
#include "Veltrip/TransferProgressWindowController.h"

#include "VeltripCore/Channel/VTCommand.h"
#include "VeltripCore/FileOps/ConflictResolution.h"
#include "VeltripCore/FileOps/FileInfo.h"
#include "VeltripCore/FileOps/FileOpCancellationToken.h"
#include "VeltripCore/FileOps/FileOpExecutor.h"
#include "VeltripCore/FileOps/FileOpKind.h"
#include "VeltripCore/History/ActivityHistory.h"
#include "VeltripCore/History/ActivityHistoryStore.h"

#include "VeltripPlatform/SerialQueue.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrip {

class DesktopServices;
class DestinationManagerWindowController;
class FinderWindowLocator;
class Pasteboard;
class ShelfController;
class StatusItem;

// The one object that owns everything in the app for the process lifetime: the work queues, the
// windows and the wiring between them. Its work is split over several files by feature
// (AppDelegate*.cpp); windows do no file work of their own, they call what this hands them.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // With the desktop's own services.
    explicit AppDelegate(QStringList arguments);
    AppDelegate(QStringList arguments, AppServices services);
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
    void showShelf();
    void showDestinations();
    // Quit: asks first while a file job runs or waits, then stops it between items.
    void terminate();

    // Tray icon, menus and the small handlers (AppDelegateMenus.cpp, AppDelegateSmallHandlers.cpp).
    // Gives every panel the window commands' shortcuts; once.
    void installAppMenuItems();
    // The tray icon and its menu, unless one is installed.
    void installMenuBarItem();
    void refreshMenuBarPresence();
    bool openAppInstalled(OpenAppKind kind) const;
    // Publishes which open-in tools the menu program may offer: at launch and when a switch changes.
    void refreshOpenAppAvailability();
    static FileInfo referenceFileInfo(const std::string& path);
    DestinationManagerWindowController& destinationManagerWindowController();
    // The tray icon while it is installed, and the entries of its menu.
    StatusItem* statusItem() const;
    std::vector<AppMenuEntry> statusMenuEntries() const;
    FinderWindowLocator& finderWindowLocator();
    Pasteboard& pasteboard();
    // The Shelf installs its controller here.
    void setShelfController(std::shared_ptr<ShelfController> controller);

    // Runs `work` on the main thread once every file job queued so far has ended.
    void afterFileJobs(std::function<void()> work);

    ResultHUDWindowController& resultHUDWindowController() { return *resultHUDWindowController_; }
    TransferProgressWindowController& transferProgressWindowController() {
        return *transferProgressWindowController_;
    }

    // Undoes a recorded transfer as far as that is still safe, as a job of its own.
    void undoActivity(const ActivityHistory::Entry& entry);
    // Runs the failed, skipped and cancelled items of a recorded transfer again, as a new transfer.
    void retryActivity(const ActivityHistory::Entry& entry);
    // Shows the items in the file manager, or their folders where the items are gone; with nothing to
    // show and `reportEmptyToHistory`, says so in the Activity History window.
    void revealPathsInFinder(const std::vector<std::string>& paths, bool reportEmptyToHistory);

    // Made on first use and kept.
    ActivityHistoryWindowController& activityHistoryWindowController();
    ShelfWindowController& shelfWindowController() { return shelfWindowController_; }

private:
    AppDelegate(QStringList arguments, std::unique_ptr<DesktopServices> desktop,
                const std::optional<AppServices>& services);

    void logUnhandledVerb(VTCommand::Verb verb);

    // The tray, the panels' shortcuts and what the menus open, made on first use.
    struct Menus;
    Menus& menus();
    bool isAvailable(AppAction action) const;
    void perform(AppAction action);
    // Every file job's token, so that a quit can stop the job between items.
    void trackFileJobToken(const std::shared_ptr<FileOpCancellationToken>& token);

    // Launch steps whose features live in their own files.
    void seedFavoritesIfNeeded();
    void installShelfCallbacks();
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

    // The steps every file job shares (AppDelegateFileJobs.cpp).
    using ConflictChoices = std::map<std::string, ConflictResolution>;
    std::optional<std::string> chooseDestinationFolder(FileOpKind kind);
    // Steps of a move or copy job after it was accepted; without `startedAt` the job's start is the
    // moment its progress panel opened. The reports, for what a caller does afterwards.
    std::vector<FileOpExecutor::FileOpReport> runTransferJob(FileOpKind kind, const std::string& kindWord,
                                                             const std::vector<std::string>& sources,
                                                             const std::string& destination,
                                                             std::optional<Date> startedAt);
    std::shared_ptr<FileOpCancellationToken> beginTransferProgress(const std::string& kind);
    FileOpExecutor::ProgressListener progressHandler(const std::string& kind);
    void finishTransferProgress();
    // The executor's conflict question, asked on the main thread; answers are added to `choices`.
    FileOpExecutor::ResolveConflicts conflictResolver(const std::string& destDir, FileOpKind kind,
                                                      ConflictChoices& choices);
    std::optional<ConflictChoices> promptConflict(const std::vector<std::string>& conflicts,
                                                  const std::string& destDir, FileOpKind kind,
                                                  const std::optional<std::string>& verb);
    std::optional<ConflictChoices> runConflictAlert(const std::vector<std::string>& conflicts,
                                                    const std::string& destDir, FileOpKind kind,
                                                    const std::optional<std::string>& verbOverride);
    std::optional<ActivityHistory::Entry>
    recordActivity(FileOpKind kind, const std::string& destination, Date startedAt,
                   const std::vector<FileOpExecutor::FileOpReport>& reports,
                   const ConflictChoices& conflictChoices);
    CopyVerification::Receipt verifyCopiesReceipt(const std::vector<FileOpExecutor::FileOpReport>& reports);
    std::function<void()> hudUndoAction(const std::optional<ActivityHistory::Entry>& entry);
    void logReports(const std::vector<FileOpExecutor::FileOpReport>& reports, const std::string& kind,
                    std::function<void()> undoAction, const std::optional<std::string>& receipt,
                    bool receiptIsWarning);
    void recordRecentDestinationIfCompleted(const std::string& destination,
                                            const std::vector<FileOpExecutor::FileOpReport>& reports);
    void recordLastTransferIfCompleted(FileOpKind kind, const std::string& destination,
                                       const std::vector<FileOpExecutor::FileOpReport>& reports);

    // Undo (AppDelegateUndo.cpp).
    FileOpExecutor::FileOpReport performUndoStep(const ActivityHistory::UndoStep& step);

    // Current-folder transfers (AppDelegateCurrentFolder.cpp).
    void runCurrentFolderJob(FileOpKind kind, const std::string& kindWord,
                             const std::vector<std::string>& sources, const std::string& destination);

    // Trash and deletion (AppDelegateTrash.cpp).
    using RemovalBatch = std::vector<FileOpExecutor::FileOpReport> (*)(
        const std::vector<std::string>&, const FileOpExecutor::FileOps&, const FileOpExecutor::ShouldCancel&,
        const FileOpExecutor::ProgressListener&);
    bool confirmPermanentDelete(const std::vector<std::string>& paths);
    void presentDeleteRefused(const std::string& path);
    void scheduleRemovalJob(const std::string& kind, const std::vector<std::string>& paths,
                            RemovalBatch batch);

    std::shared_ptr<Menus> menus_;
    QStringList arguments_;
    // Owned only when the delegate runs on the desktop's own services.
    std::unique_ptr<DesktopServices> desktop_;
    AppServices services_;
    MainQueue& mainQueue_;
    std::unique_ptr<ResultHUDWindowController> resultHUDWindowController_;
    std::unique_ptr<TransferProgressWindowController> transferProgressWindowController_;
    ActivityHistoryStore activityHistoryStore_;
    ShelfWindowController shelfWindowController_;
    std::unique_ptr<ActivityHistoryWindowController> activityHistoryWindowController_;
    // Jobs and callbacks hold this weakly and do nothing once the delegate is gone. It owns nothing.
    std::shared_ptr<AppDelegate> lifetime_;
    // File-changing jobs, one at a time.
    SerialQueue fileOpQueue_{"com.olvane.veltrip.fileop"};
    // Read-only scans (hashing, archive listings).
    SerialQueue scanQueue_{"com.olvane.veltrip.scan"};
};

} // namespace veltrip
