/*
 * Builds the app's object graph, starts it in a fixed order, and on a signal ends it with its
 * unstarted commands returned to the queue. At launch, commands an earlier run took in wait for
 * job recovery, and resuming_ keeps drain() shut until they are queued again. File jobs each hold
 * a PendingFileJobs ticket, so those still waiting can be withdrawn after their closures are
 * already on the queue. Work that crosses threads carries a weak pointer from lifetime() and is
 * dropped once the delegate is gone.
 */
#include "Veltrip/AppDelegate.h"

#include "Veltrip/Activity/ActivityFeature.h"
#include "Veltrip/Archives/ArchivesFeature.h"
#include "Veltrip/CompareSync/CompareSyncFeature.h"
#include "Veltrip/CurrentFolder/CurrentFolderFeature.h"
#include "Veltrip/DesktopServices.h"
#include "Veltrip/Destinations/DestinationsFeature.h"
#include "Veltrip/Duplicates/DuplicatesFeature.h"
#include "Veltrip/FileJobs/FileJobsFeature.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"
#include "Veltrip/Images/ImagesFeature.h"
#include "Veltrip/Rename/RenameFeature.h"
#include "Veltrip/Settings/SettingsFeature.h"
#include "Veltrip/SetupHealth/SetupHealthFeature.h"
#include "Veltrip/Shelf/ShelfFeature.h"
#include "Veltrip/SmallHandlers/SmallHandlersFeature.h"
#include "Veltrip/SmartSelect/SmartSelectFeature.h"
#include "Veltrip/Tags/TagsFeature.h"
#include "Veltrip/Tidy/TidyFeature.h"
#include "Veltrip/Trash/TrashFeature.h"
#include "Veltrip/Tray/TrayFeature.h"
#include "Veltrip/WindowSpaceRepair.h"

#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Channel/DoorbellBox.h"
#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/FileOps/JobRecordStore.h"
#include "VeltripPlatform/TerminationSignals.h"

#include <QPointer>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unistd.h>

namespace veltrip {

AppDelegate::AppDelegate(QStringList arguments)
    : AppDelegate(std::move(arguments), std::make_unique<DesktopServices>(), std::nullopt) {}

// With services handed in, desktop_ stays null, so nothing may reach through desktop_ without
// checking it.
AppDelegate::AppDelegate(QStringList arguments, AppServices services)
    : AppDelegate(std::move(arguments), nullptr, services) {}

// One of `desktop` and `services` must be set: with neither, desktop_->services() would go through
// a null pointer. The features get *this while it is still being built, so their constructors can
// use only members declared before their own. lifetime_ is set after them, so lifetime() gives an
// expired pointer until then. Its deleter does nothing, because the pointer only signals that the
// delegate lives and does not own it.
AppDelegate::AppDelegate(QStringList arguments, std::unique_ptr<DesktopServices> desktop,
                         const std::optional<AppServices>& services)
    : arguments_(std::move(arguments)), desktop_(std::move(desktop)),
      services_(services ? *services : desktop_->services()),
      jobSteps_(std::make_unique<TransferJobSteps>(*this)),
      activity_(std::make_unique<ActivityFeature>(*this)),
      currentFolder_(std::make_unique<CurrentFolderFeature>(*this)),
      destinations_(std::make_unique<DestinationsFeature>(*this)),
      fileJobs_(std::make_unique<FileJobsFeature>(*this)),
      smallHandlers_(std::make_unique<SmallHandlersFeature>(*this)),
      trash_(std::make_unique<TrashFeature>(*this)), tray_(std::make_unique<TrayFeature>(*this)),
      shelf_(std::make_unique<ShelfFeature>(*this)), archives_(std::make_unique<ArchivesFeature>(*this)),
      compareSync_(std::make_unique<CompareSyncFeature>(*this)),
      duplicates_(std::make_unique<DuplicatesFeature>(*this)),
      images_(std::make_unique<ImagesFeature>(*this)), rename_(std::make_unique<RenameFeature>(*this)),
      smartSelect_(std::make_unique<SmartSelectFeature>(*this)), tags_(std::make_unique<TagsFeature>(*this)),
      tidy_(std::make_unique<TidyFeature>(*this)), settings_(std::make_unique<SettingsFeature>(*this)),
      setupHealth_(std::make_unique<SetupHealthFeature>(*this)), verbTable_(makeVerbTable()),
      lifetime_(this, [](AppDelegate*) {}) {}

AppDelegate::~AppDelegate() {
    // Jobs still waiting on the queues find the delegate gone and do nothing.
    lifetime_.reset();
    // The doorbell's listener thread posts into this object's main queue: stop it first.
    DoorbellBox::shared().listener.reset();
    // The box is shared and not a member, so its callback has to be cleared here by hand.
    DoorbellBox::shared().onRing = nullptr;
}

// The order counts: folders are checked and favorites seeded before commands are taken, recovery
// is started before the first drain, and the interface pieces are installed last.
void AppDelegate::applicationDidFinishLaunching() {
    VTLog::write(fmt::format("agent started (pid {})", ::getpid()));
    WindowSpaceRepair::start();

    // Either result is only logged; launch goes on without the container.
    if (auto queue = SharedPaths::appGroupQueueDir())
        VTLog::write("app-group container available at " + *queue);
    else
        VTLog::write("app-group container UNAVAILABLE — will read extension own-container fallback");
    checkQueueFolders();

    if (auto migrated = Preferences::migrateLegacyConflictResolutionToPrompt(); !migrated.empty())
        VTLog::write(fmt::format("migrated legacy conflict preference {} -> prompt every time",
                                 fmt::join(migrated, ", ")));

    destinations().seedFavoritesIfNeeded();
    smallHandlers().refreshOpenAppAvailability();
    // Updates come from the system's package manager; the app carries no updater of its own.
    VTLog::write("updater: none, updates come from the package manager");
    setupHealth().runtime().refreshEntries();

    // Before any command's job: what a job that never ended left behind is settled first, then the
    // commands taken in before the app ended and not started run, before what was queued since.
    auto earlier = CommandIO::takenEarlier();
    tellDropped(earlier.dropped);
    // Read before the list is moved into the callback below, which would leave it empty. When
    // true, the drain() later in this method returns at once, and resumeTakenEarlier() does the
    // first real drain.
    resuming_ = !earlier.taken.empty();
    // `started` holds the ids of commands whose jobs had begun. This callback is the only way
    // resuming_ becomes false again, so it has to run before any queued command can be taken.
    fileJobs().recoverInterruptedJobs(
        [earlier = std::move(earlier.taken)](AppDelegate& self, const std::set<std::string>& started) {
            if (!earlier.empty())
                self.resumeTakenEarlier(earlier, started);
        });
    // A QPointer turns null when its QObject is destroyed, so a ring that arrives late finds
    // nothing to call.
    QPointer<AppDelegate> weakSelf(this);
    CommandIO::observeDoorbell(mainQueue(), [weakSelf] {
        if (weakSelf)
            weakSelf->drain();
    });
    // Takes what was queued before the observer was in place. Observing first leaves no gap in
    // which a command could arrive unnoticed.
    drain();

    shelf().installShelfCallbacks();
    tray().installAppMenuItems();
    if (Preferences::showInMenuBarEnabled())
        tray().installMenuBarItem();
    shelf().setKeyboardShuttleEnabled(Preferences::keyboardShuttleEnabled());
    setupHealth().showSetupHealthOnFirstRunIfNeeded();
    // Posted instead of called, so the window opens after this method has returned.
    if (arguments_.contains(QStringLiteral("--reopen-setup-health")))
        postToMain([](AppDelegate& self) { self.setupHealth().showSetupHealth(); });
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows)
        setupHealth().showSetupHealth();
    return true;
}

// terminating_ is set first so that a drain already under way puts its remaining commands back
// instead of running them.
void AppDelegate::terminateOnSignal(int signal) {
    // A repeated signal is only logged, so the withdrawal and the stop happen once.
    if (terminating_) {
        VTLog::write(
            fmt::format("quit: {} received again, already ending", TerminationSignals::name(signal)));
        return;
    }
    terminating_ = true;
    VTLog::write(fmt::format("quit: {} received; the running job ends as its Cancel ends it",
                             TerminationSignals::name(signal)));
    // Commands still in the queue folder stay there for the next start.
    DoorbellBox::shared().listener.reset();
    // Comes before the running job is stopped, since its end would let the next one on the serial
    // queue start. The closures of withdrawn jobs stay queued, but start() refuses their tickets.
    for (const auto& command : pendingFileJobs_->withdrawAll())
        putBack(command);
    fileJobs().stopForSignal();
}

void AppDelegate::putBack(const CommandIO::Taken& taken) {
    const auto& command = taken.command;
    const auto written = CommandIO::putBack(taken);
    VTLog::write(written.ok ? fmt::format("quit: {} {} not started, put back in the queue",
                                          toString(command.verb), command.id)
                            : fmt::format("quit: {} {} not started, could not be put back in the queue ({})",
                                          toString(command.verb), command.id, written.error));
}

// With earlier commands A and B and `started` holding A, A is released and B goes back into the
// queue, where the drain at the end picks it up.
void AppDelegate::resumeTakenEarlier(const std::vector<CommandIO::Taken>& earlier,
                                     const std::set<std::string>& started) {
    for (const auto& taken : earlier) {
        const auto& command = taken.command;
        // Running it again could repeat a transfer that was already partly done; recovery has
        // dealt with that job.
        if (started.contains(command.id)) {
            CommandIO::release(taken);
            VTLog::write(fmt::format("queue: {} {} had started before the agent ended; not run again",
                                     toString(command.verb), command.id));
            continue;
        }
        // Queued again instead of processed here, so that it passes drain()'s path checks and gets
        // its Dispatch like any other command.
        const auto queued = CommandIO::putBack(taken);
        VTLog::write(queued.ok ? fmt::format("queue: {} {} was taken in before the agent ended and not "
                                             "started; queued again",
                                             toString(command.verb), command.id)
                               : fmt::format("queue: {} {} was taken in before the agent ended and not "
                                             "started, and could not be queued again ({})",
                                             toString(command.verb), command.id, queued.error));
    }
    // Must be cleared before the call below, or drain() would return at once.
    resuming_ = false;
    drain();
}

void AppDelegate::tellDropped(const std::vector<CommandIO::Dropped>& dropped) {
    if (dropped.empty())
        return;
    const auto& first = dropped.front();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is kept.
    const std::string name = first.path.substr(first.path.rfind('/') + 1);
    // Only the first file is named: with three dropped, the title counts 3 and the detail adds "2
    // more".
    std::string detail = fmt::format("The command file {} was deleted: {}.", name, first.reason);
    if (dropped.size() > 1)
        detail += fmt::format(" {} more were deleted likewise; veltrip.log names them.", dropped.size() - 1);
    jobSteps().resultHUDWindowController().showNotice(
        "exclamationmark.triangle.fill", HUDTint::systemYellow,
        dropped.size() == 1 ? "A menu command was not run"
                            : fmt::format("{} menu commands were not run", dropped.size()),
        detail, std::nullopt);
}

void AppDelegate::checkQueueFolders() {
    for (const auto& folder : SharedPaths::appReadQueueDirs()) {
        const auto checked = CommandIO::QueueFolder::prepare(folder, VTLog::write);
        // Only a refused folder is reported, each with its own notice; launch carries on in every
        // case.
        if (checked.state != CommandIO::QueueFolder::State::refused)
            continue;
        VTLog::write(fmt::format("queue: the folder {} is not used: {}", folder, checked.refusal));
        jobSteps().resultHUDWindowController().showNotice(
            "exclamationmark.triangle.fill", HUDTint::systemYellow, "Menu commands can't reach Veltrip",
            "Its command folder " + folder + " is not yours alone: " + checked.refusal + ".", std::nullopt);
    }
}

void AppDelegate::scheduleFileJob(Work job) {
    std::optional<CommandIO::Taken> origin;
    // dispatching_ is set only while a handler runs inside drain(). A job scheduled then is tied
    // to its command, and scheduledJob tells drain() to leave the release to the job. A job
    // scheduled later, from a window for example, has no origin.
    if (dispatching_) {
        dispatching_->scheduledJob = true;
        origin = dispatching_->taken;
    }
    auto ticket = pendingFileJobs_->add(std::move(origin));
    // `pending` is captured as a shared pointer, so the ticket can be checked even when the
    // delegate is already gone.
    fileOpQueue_.async(
        [weak = lifetime(), pending = pendingFileJobs_, ticket = std::move(ticket), job = std::move(job)] {
            // False means the ticket was withdrawn by a signal; its command has been put back and
            // must not run here too.
            if (!pending->start(ticket))
                return;
            // Leaving here does not release the command, so it stays on the disk.
            auto self = weak.lock();
            if (!self)
                return;
            // The command stays on the disk until the job's record is (JobOrigin), or the job has
            // ended without one.
            std::optional<JobOrigin> origin;
            if (const auto& taken = ticket->origin)
                origin.emplace(taken->command.id, [taken = *taken] { CommandIO::release(taken); });
            job(*self);
            if (origin)
                origin->release();
        });
}

// Takes no ticket and does not set scheduledJob: the command behind a scan is released as soon as
// its handler returns, and a signal does not put it back.
void AppDelegate::scheduleScan(Work job) {
    scanQueue_.async([weak = lifetime(), job = std::move(job)] {
        if (auto self = weak.lock())
            job(*self);
    });
}

// The pointer is locked when the block runs, not when it is posted, so work outlived by the
// delegate still runs and other work is dropped.
void AppDelegate::postToMain(Work work) {
    mainQueue().async([weak = lifetime(), work = std::move(work)] {
        if (auto self = weak.lock())
            work(*self);
    });
}

FinderWindowLocator& AppDelegate::finderWindowLocator() {
    return shelf().shelfWindowController().finderWindowLocator();
}

} // namespace veltrip
