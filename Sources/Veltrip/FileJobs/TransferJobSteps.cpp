/*
 * The steps a file job calls around its file operations, mostly from its own thread. A job gets a
 * cancellation token, usually with a progress panel, asks about name conflicts, reports progress,
 * and at the end records its history entry, writes its log lines and shows the result notice.
 * Windows are touched on the main thread: a step that needs an answer or a finished setup waits
 * for it, the others post and go on. Work sent there finds the app through a weak lifetime and
 * does nothing once the app is gone.
 */
#include "Veltrip/FileJobs/TransferJobSteps.h"

#include "Veltrip/Activity/ActivityFeature.h"
#include "Veltrip/Activity/ActivityHistoryWindowController.h"
#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/FileJobsFeature.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Channel/VTLogBatch.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Destinations/LastTransfer.h"
#include "VeltripCore/FileOps/ConflictAlert.h"
#include "VeltripCore/Foundation/Uuid.h"
#include "VeltripPlatform/CoalescingHop.h"

#include <fmt/format.h>

#include <algorithm>
#include <malloc.h>

namespace veltrip {

namespace {

using FileOpExecutor::FileOpReport;

// One completed item is enough: a job that failed or was cancelled halfway still counts as having
// used its destination.
bool anyCompleted(const std::vector<FileOpReport>& reports) {
    return std::any_of(reports.begin(), reports.end(), [](const FileOpReport& report) {
        return report.outcome == FileOpReport::Outcome::completed;
    });
}

} // namespace

TransferJobSteps::TransferJobSteps(AppDelegate& app)
    : app_(app),
      resultHUDWindowController_(std::make_unique<ResultHUDWindowController>(app.services().scheduler)),
      transferProgressWindowController_(std::make_unique<TransferProgressWindowController>()) {}

TransferJobSteps::~TransferJobSteps() = default;

// Waits for the main thread, so the token is known to a quit and the panel's Cancel is wired
// before the caller starts on its items. If the app is already gone, the caller still gets a valid
// token, only an untracked one.
std::shared_ptr<FileOpCancellationToken> TransferJobSteps::beginTransferProgress(const std::string& kind) {
    auto token = std::make_shared<FileOpCancellationToken>();
    app_.mainQueue().sync([weak = app_.lifetime(), token, kind] {
        auto self = weak.lock();
        if (!self)
            return;
        // Tracked before the panel opens, so the job can be stopped by a quit as soon as its
        // Cancel can be seen.
        self->fileJobs().trackFileJobToken(token);
        self->jobSteps().transferProgressWindowController().begin(kind, [token, kind] {
            // Cancelling only marks the token; the job stops when it next looks at it. The panel's
            // handler shares ownership of the token until the handler is replaced or cleared.
            token->cancel();
            VTLog::write("KW_OP " + kind + " cancel requested");
        });
    });
    return token;
}

// For a job without a progress panel: the token is tracked for a quit in the same way, but there
// is no Cancel button to trip it.
std::shared_ptr<FileOpCancellationToken> TransferJobSteps::quitToken() {
    auto token = std::make_shared<FileOpCancellationToken>();
    app_.mainQueue().sync([weak = app_.lifetime(), token] {
        if (auto self = weak.lock())
            self->fileJobs().trackFileJobToken(token);
    });
    return token;
}

// The listener keeps a reference to the job's record, so the record must outlive every call the
// executor makes to it.
FileOpExecutor::PlanListener TransferJobSteps::recordingPlan(RecordedJob& job, FileOpKind kind) {
    return [&job, kind](const std::vector<FileOp::PlannedOp>& plan) {
        // A record that already says all the plan does is not written again: rewriting a record of
        // a hundred thousand items costs more than moving them.
        if (job.record().addPlan(plan, kind))
            job.write();
    };
}

FileOpExecutor::ProgressListener TransferJobSteps::progressHandler(const std::string& kind) {
    // A job of many small items reports far faster than the panel can show; the panel only ever
    // needs the latest snapshot, no more often than it paints, and the job must not wait for the
    // main thread. A change of phase goes at once, so the panel's last word is the job's.
    return CoalescingHop<FileOpExecutor::Progress>::make(
        app_.mainQueue(),
        [weak = app_.lifetime(), kind](const FileOpExecutor::Progress& progress) {
            // An update may reach the main thread after the app has gone, so it is looked up again
            // on each delivery.
            if (auto self = weak.lock())
                self->jobSteps().transferProgressWindowController().update(kind, progress);
        },
        TransferProgressWindowController::paintInterval,
        [](const FileOpExecutor::Progress& progress) {
            return progress.phase != FileOpExecutor::Progress::Phase::running;
        });
}

// Posted without waiting, so the job's thread can go on to its next step while the panel closes.
void TransferJobSteps::finishTransferProgress() {
    app_.postToMain([](AppDelegate& self) {
        auto& panel = self.jobSteps().transferProgressWindowController();
        // The handler goes before the panel does: a job that has ended can no longer be cancelled
        // or logged as such, and the handler's hold on the token is released.
        panel.setOnCancel(nullptr);
        panel.orderOut();
    });
}

// The returned callback writes into the caller's map, so both that map and this object must
// outlive the executor's use of it.
FileOpExecutor::ResolveConflicts
TransferJobSteps::conflictResolver(const std::string& destDir, FileOpKind kind, ConflictChoices& choices) {
    return [this, destDir, kind, &choices](const std::vector<std::string>& conflicts) {
        auto answer = promptConflict(conflicts, destDir, kind, std::nullopt);
        if (answer) {
            // Answers add up over several questions, and a later answer for the same path replaces
            // the earlier one. The map is later what the history entry is told about the choices.
            // An unanswered question adds nothing and is passed on as no answer.
            for (const auto& [path, choice] : *answer)
                choices[path] = choice;
        }
        return answer;
    };
}

std::optional<TransferJobSteps::ConflictChoices>
TransferJobSteps::promptConflict(const std::vector<std::string>& conflicts, const std::string& destDir,
                                 FileOpKind kind, const std::optional<std::string>& verb) {
    // Already on the main thread, the alert runs directly; going through the queue would mean
    // waiting for the very thread that waits.
    if (app_.mainQueue().isMainThread())
        return runConflictAlert(conflicts, destDir, kind, verb);
    std::optional<ConflictChoices> answer;
    // Capturing the locals by reference is sound only because sync returns after the block has
    // run. The job's thread stands still until the user has answered, and an app that is gone
    // leaves the answer empty.
    app_.mainQueue().sync([&, weak = app_.lifetime()] {
        if (auto self = weak.lock())
            answer = self->jobSteps().runConflictAlert(conflicts, destDir, kind, verb);
    });
    return answer;
}

std::optional<TransferJobSteps::ConflictChoices>
TransferJobSteps::runConflictAlert(const std::vector<std::string>& conflicts, const std::string& destDir,
                                   FileOpKind kind, const std::optional<std::string>& verbOverride) {
    // The alert is modal, so the pressed button is known on return; it is then turned into a
    // choice for the conflicting paths.
    const auto button =
        app_.services().alerts.runModal(ConflictAlert::makeAlert(conflicts, destDir, kind, verbOverride));
    return ConflictAlert::answer(conflicts, button);
}

// Starts the write and waits for it at once, for callers with nothing to do in the meantime. The
// others call the two halves themselves and work in between.
TransferJobSteps::SharedEntry TransferJobSteps::recordActivity(FileOpKind kind,
                                                               const std::string& destination, Date startedAt,
                                                               const std::vector<FileOpReport>& reports,
                                                               const ConflictChoices& conflictChoices,
                                                               const std::optional<std::string>& id) {
    auto recording = beginRecordingActivity(kind, destination, startedAt, reports, conflictChoices, id);
    finishRecordingActivity(recording);
    return recording.entry;
}

TransferJobSteps::SharedEntry TransferJobSteps::recordEntry(ActivityHistory::Entry entry) {
    auto recording = beginRecording(std::move(entry));
    finishRecordingActivity(recording);
    return recording.entry;
}

TransferJobSteps::ActivityRecording TransferJobSteps::beginRecordingActivity(
    FileOpKind kind, const std::string& destination, Date startedAt, const std::vector<FileOpReport>& reports,
    const ConflictChoices& conflictChoices, const std::optional<std::string>& id) {
    // The end time is taken here, so this belongs right after the last item. Without an id the
    // entry gets a fresh one.
    return beginRecording(ActivityHistory::makeEntry(kind, destination, startedAt, Date::now(), reports,
                                                     conflictChoices, id.value_or(Uuid::make())));
}

// Every recording begun should be handed to finishRecordingActivity, which logs the outcome and
// refreshes the window. One merely dropped still blocks until the write ends, as a future from
// std::async does in its destructor.
TransferJobSteps::ActivityRecording TransferJobSteps::beginRecording(ActivityHistory::Entry entry) {
    ActivityRecording recording;
    // Shared and const: the writing thread, the caller and later the notice's Undo read one entry
    // at the same time without a lock or a copy.
    recording.entry = std::make_shared<const ActivityHistory::Entry>(std::move(entry));
    // The whole history is merged and written with an fsync: that takes as long as checking a large
    // copy, so the two happen at once.
    recording.written =
        std::async(std::launch::async, [&store = app_.activity().activityHistoryStore(),
                                        entry = recording.entry] { return store.record(entry); });
    return recording;
}

void TransferJobSteps::finishRecordingActivity(ActivityRecording& recording) {
    // No write was started for this recording, and get may only be called on a valid future.
    if (!recording.written.valid())
        return;
    // Blocks until the history is on disk or has failed; an exception thrown by the store would
    // come out here, on the caller's thread.
    auto recorded = recording.written.get();
    const auto& entry = *recording.entry;
    const auto described =
        fmt::format("{} {} dest={}", toString(entry.kind), entry.resultLine(), entry.destination);
    // The entry stays in the window and behind the notice's Undo until the next read of the file.
    if (recorded.failure)
        VTLog::write("activity: could not record " + described + " (" + *recorded.failure + ")");
    else
        VTLog::write("activity: recorded " + described);
    // Reading and writing a full history passes through tens of megabytes that are free again now:
    // hand them back instead of keeping them for the agent's whole life.
    ::malloc_trim(0);
    // The lambda is mutable so that the history can be moved a second time, into the window, and a
    // long one is not copied on the way.
    app_.postToMain([history = std::move(recorded.entries)](AppDelegate& self) mutable {
        self.activity().activityHistoryWindowController().reload(std::move(history));
    });
}

CopyVerification::Receipt TransferJobSteps::verifyCopiesReceipt(const std::vector<FileOpReport>& reports) {
    return CopyVerification::verifyCopiesReceipt(reports, app_.services().fileOps,
                                                 app_.services().copyHasher);
}

// An empty function means no Undo, and the result notice then hides its button.
std::function<void()> TransferJobSteps::hudUndoAction(SharedEntry entry) {
    if (!entry)
        return nullptr;
    // Asked once, as the notice is prepared, with the file system's state at that moment.
    if (!ActivityHistory::canUndo(*entry, app_.services().fileOps.exists))
        return nullptr;
    // The closure shares the entry and so keeps all its items in memory until the notice drops the
    // action.
    return [weak = app_.lifetime(), entry = std::move(entry)] {
        if (auto self = weak.lock())
            self->activity().undoActivity(*entry);
    };
}

// The reports come by value because they are needed twice: read for the log lines, then moved to
// the main thread for the notice.
void TransferJobSteps::logReports(std::vector<FileOpReport> reports, const std::string& kind,
                                  std::function<void()> undoAction, const std::optional<std::string>& receipt,
                                  bool receiptIsWarning, const std::string& noticeKind) {
    {
        // A job of thousands of items would otherwise open the log once per line.
        VTLogBatch log;
        for (const auto& report : reports) {
            // An item that never got a destination is logged with a dash in its place.
            std::string line = fmt::format("KW_OP {} {} {} -> {}", kind, toString(report.outcome),
                                           report.source, report.destination.value_or("-"));
            if (report.error)
                line += " err=" + *report.error;
            log.add(line);
        }
        const auto completed = std::count_if(reports.begin(), reports.end(), [](const FileOpReport& report) {
            return report.outcome == FileOpReport::Outcome::completed;
        });
        // Counts completed items against all reports: two out of three for kind move gives KW_OP
        // move DONE 2/3 completed. The batch ends with this block, before the notice is posted.
        log.add(fmt::format("KW_OP {} DONE {}/{} completed", kind, completed, reports.size()));
    }

    // The notice may name the job differently from the log; an empty noticeKind uses the log's
    // word for both.
    app_.postToMain([reports = std::move(reports), kind = noticeKind.empty() ? kind : noticeKind,
                     undoAction = std::move(undoAction), receipt, receiptIsWarning](AppDelegate& self) {
        self.jobSteps().resultHUDWindowController().show(kind, reports, undoAction, receipt,
                                                         receiptIsWarning);
    });
}

void TransferJobSteps::recordRecentDestinationIfCompleted(const std::string& destination,
                                                          const std::vector<FileOpReport>& reports) {
    if (!anyCompleted(reports))
        return;
    // Loads the list, adds the destination and saves it whole.
    Favorites::saveRecents(Favorites::recordingRecent(destination, Favorites::loadRecords(),
                                                      Favorites::loadRecents(), Uuid::make));
    VTLog::write("recents: recorded " + destination);
}

void TransferJobSteps::recordLastTransferIfCompleted(FileOpKind kind, const std::string& destination,
                                                     const std::vector<FileOpReport>& reports) {
    // A job that completed nothing leaves the last transfer as it was, so a failed attempt does
    // not replace a good one.
    if (!anyCompleted(reports))
        return;
    // Without a record for this kind and destination nothing is saved, and the earlier one stays.
    if (auto record = LastTransfer::makeRecord(kind, destination))
        LastTransfer::save(record);
    VTLog::write(fmt::format("lastTransfer: recorded {} -> {}", toString(kind), destination));
}

} // namespace veltrip
