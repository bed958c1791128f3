#pragma once

#include "Veltrip/AppServices.h"
#include "Veltrip/FileJobs/PendingFileJobs.h"

#include "VeltripCore/Channel/VTCommand.h"

#include "VeltripPlatform/SerialQueue.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veltrip {

class ActivityFeature;
class ArchivesFeature;
class CompareSyncFeature;
class CurrentFolderFeature;
class DesktopServices;
class DestinationsFeature;
class DuplicatesFeature;
class FileJobsFeature;
class FinderWindowLocator;
class ImagesFeature;
class RenameFeature;
class SettingsFeature;
class SetupHealthFeature;
class ShelfFeature;
class SmallHandlersFeature;
class SmartSelectFeature;
class TagsFeature;
class TidyFeature;
class TransferJobSteps;
class TrashFeature;
class TrayFeature;

// The one object that owns everything in the app for the process lifetime. It wires the features
// together and dispatches each command by its verb through one table (AppDelegateDispatch.cpp) to
// a handler of the feature that owns the work. Each feature is a class in its own folder that keeps
// its own state, tokens and windows and reaches everything else through this object.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const VTCommand&)>;
    // Work handed a live delegate: a job on a queue, or a block posted to the main thread.
    using Work = std::function<void(AppDelegate&)>;

    // With the desktop's own services.
    explicit AppDelegate(QStringList arguments);
    AppDelegate(QStringList arguments, AppServices services);
    ~AppDelegate() override;

    // Runs once, on the main thread, from the event loop.
    void applicationDidFinishLaunching();
    // The user started the app again while it runs.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // SIGTERM, SIGHUP or SIGINT, on the main thread: the running job ends as its Cancel ends it, the
    // jobs not started yet are withdrawn and their commands put back in the queue, no more commands
    // are taken in, and the app quits.
    void terminateOnSignal(int signal);

    // Empties the command queue and dispatches each command: on every doorbell and once at launch.
    void drain();
    void process(const VTCommand& command);
    // Whether the verb table has a row for the verb.
    bool handles(VTCommand::Verb verb) const;
    // The line of a verb whose feature is not built yet.
    static void logUnhandledVerb(VTCommand::Verb verb);

    // What the features work through.
    AppServices& services() { return services_; }
    MainQueue& mainQueue() { return services_.mainQueue; }
    // File-changing jobs, one at a time.
    SerialQueue& fileOpQueue() { return fileOpQueue_; }
    // Read-only scans (hashing, archive listings), one at a time, beside the file jobs.
    SerialQueue& scanQueue() { return scanQueue_; }
    // Runs `job` on the file-operation queue, or `work` later on the main thread; neither runs once
    // the delegate is gone.
    void scheduleFileJob(Work job);
    void scheduleScan(Work job);
    void postToMain(Work work);
    // Jobs and callbacks hold this and do nothing once the delegate is gone. It owns nothing.
    std::weak_ptr<AppDelegate> lifetime() const { return lifetime_; }
    // The file manager's front window and its folder: the Shelf's locator.
    FinderWindowLocator& finderWindowLocator();
    // The steps every file-changing job shares: progress panel, conflict question, history, receipt,
    // report lines and notice, recents.
    TransferJobSteps& jobSteps() { return *jobSteps_; }

    // The features.
    ActivityFeature& activity() { return *activity_; }
    CurrentFolderFeature& currentFolder() { return *currentFolder_; }
    DestinationsFeature& destinations() { return *destinations_; }
    FileJobsFeature& fileJobs() { return *fileJobs_; }
    SmallHandlersFeature& smallHandlers() { return *smallHandlers_; }
    TrashFeature& trash() { return *trash_; }
    TrayFeature& tray() { return *tray_; }
    ShelfFeature& shelf() { return *shelf_; }
    ArchivesFeature& archives() { return *archives_; }
    CompareSyncFeature& compareSync() { return *compareSync_; }
    DuplicatesFeature& duplicates() { return *duplicates_; }
    ImagesFeature& images() { return *images_; }
    RenameFeature& rename() { return *rename_; }
    SmartSelectFeature& smartSelect() { return *smartSelect_; }
    TagsFeature& tags() { return *tags_; }
    TidyFeature& tidy() { return *tidy_; }
    SettingsFeature& settings() { return *settings_; }
    SetupHealthFeature& setupHealth() { return *setupHealth_; }

private:
    AppDelegate(QStringList arguments, std::unique_ptr<DesktopServices> desktop,
                const std::optional<AppServices>& services);

    std::map<VTCommand::Verb, Handler> makeVerbTable();
    // Shows the user why commands from the menu cannot reach the app, when the queue folder is not
    // the user's own.
    void checkQueueFolders();
    // A command taken from the queue that will not run now goes back into it for the next start.
    void putBack(const CommandIO::Taken& taken);
    // Commands an earlier run took in and never started run now, in their order, before what came
    // since; those whose job had started (its record names them) are not run again.
    void resumeTakenEarlier(const std::vector<CommandIO::Taken>& earlier,
                            const std::set<std::string>& started);
    // Queue files deleted without being run are never silent: the user sees a notice.
    void tellDropped(const std::vector<CommandIO::Dropped>& dropped);

    QStringList arguments_;
    // Owned only when the delegate runs on the desktop's own services.
    std::unique_ptr<DesktopServices> desktop_;
    AppServices services_;
    std::unique_ptr<TransferJobSteps> jobSteps_;
    std::unique_ptr<ActivityFeature> activity_;
    std::unique_ptr<CurrentFolderFeature> currentFolder_;
    std::unique_ptr<DestinationsFeature> destinations_;
    std::unique_ptr<FileJobsFeature> fileJobs_;
    std::unique_ptr<SmallHandlersFeature> smallHandlers_;
    std::unique_ptr<TrashFeature> trash_;
    std::unique_ptr<TrayFeature> tray_;
    std::unique_ptr<ShelfFeature> shelf_;
    std::unique_ptr<ArchivesFeature> archives_;
    std::unique_ptr<CompareSyncFeature> compareSync_;
    std::unique_ptr<DuplicatesFeature> duplicates_;
    std::unique_ptr<ImagesFeature> images_;
    std::unique_ptr<RenameFeature> rename_;
    std::unique_ptr<SmartSelectFeature> smartSelect_;
    std::unique_ptr<TagsFeature> tags_;
    std::unique_ptr<TidyFeature> tidy_;
    std::unique_ptr<SettingsFeature> settings_;
    std::unique_ptr<SetupHealthFeature> setupHealth_;
    std::map<VTCommand::Verb, Handler> verbTable_;
    // The command being dispatched: a file job scheduled meanwhile came from it.
    struct Dispatch {
        const CommandIO::Taken& taken;
        bool scheduledJob = false;
    };
    Dispatch* dispatching_ = nullptr;
    // Until the commands an earlier run took in are back in the queue, nothing is taken from it.
    bool resuming_ = false;
    std::shared_ptr<PendingFileJobs> pendingFileJobs_ = std::make_shared<PendingFileJobs>();
    bool terminating_ = false;
    std::shared_ptr<AppDelegate> lifetime_;
    // Declared last so that they are stopped first: a job under way ends while everything it uses
    // still exists.
    SerialQueue fileOpQueue_{"com.olvane.veltrip.fileop"};
    SerialQueue scanQueue_{"com.olvane.veltrip.scan"};
};

} // namespace veltrip
