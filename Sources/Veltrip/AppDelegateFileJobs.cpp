/*
 * Carries a move or copy from its command to the result notice. handleFileOp settles the
 * destination and queues runTransferJob, which shows progress, runs the executor, records history,
 * checks copies and reports, in that order. Windows are touched only on the main thread: the job
 * waits for it when it needs the progress panel up or a conflict answered, and otherwise posts and
 * moves on. Blocks sent between threads hold a weak pointer to the delegate, and a cancellation
 * token links the panel's Cancel to the running job.
 */
#include "Veltrip/AppDelegate.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Destinations/LastTransfer.h"
#include "VeltripCore/FileOps/ConflictAlert.h"
#include "VeltripCore/FileOps/CopyVerification.h"
#include "VeltripCore/Foundation/Uuid.h"
#include "VeltripPlatform/CoalescingHop.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>

namespace veltrip {

namespace {

using FileOpExecutor::FileOpReport;

// stat follows symbolic links, so a link to a folder counts. A failed stat, for a missing path or
// one that can't be reached, gives false.
bool isExistingDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// False for an empty list, so a job without reports leaves no trace in the recents.
bool anyCompleted(const std::vector<FileOpReport>& reports) {
    return std::any_of(reports.begin(), reports.end(), [](const FileOpReport& report) {
        return report.outcome == FileOpReport::Outcome::completed;
    });
}

} // namespace

void AppDelegate::handleFileOp(const VTCommand& command, FileOpKind kind) {
    const std::string kindWord(toString(kind));
    if (command.paths.empty()) {
        VTLog::write(kindWord + ": no source paths, ignored");
        return;
    }
    // A command without a target path asks the user, and a cancelled choice ends it with nothing
    // queued.
    std::optional<std::string> destination = command.targetPath;
    if (!destination) {
        destination = chooseDestinationFolder(kind);
        if (!destination) {
            VTLog::write(kindWord + ": Choose Folder cancelled, ignored");
            return;
        }
    }
    // Checked after the choice, so it covers a path from the command and one the user picked
    // alike.
    if (!isExistingDirectory(*destination)) {
        VTLog::write(kindWord + " FAILED: destination " + *destination +
                     " is not an existing directory, ignored");
        return;
    }
    // Taken before queueing, so the history entry dates from the request and includes any wait
    // behind other jobs.
    const Date startedAt = Date::now();
    std::weak_ptr<AppDelegate> weak = lifetime_;
    // Everything is captured by value, because the command may be gone by the time the queue
    // reaches this job.
    fileOpQueue_.async([weak, kind, sources = command.paths, destination = *destination, startedAt] {
        if (auto self = weak.lock())
            self->runTransferJob(kind, std::string(toString(kind)), sources, destination, startedAt);
    });
}

void AppDelegate::afterFileJobs(std::function<void()> work) {
    // Passing through the serial file queue first makes `work` wait for the jobs queued before it;
    // jobs queued afterwards may already be running when it starts. The main queue is captured by
    // reference and must outlive this block.
    fileOpQueue_.async([&mainQueue = mainQueue_, work = std::move(work)] { mainQueue.async(work); });
}

std::optional<std::string> AppDelegate::chooseDestinationFolder(FileOpKind kind) {
    return services_.folders.chooseFolder(
        FolderChoice{"Choose a destination folder", kind == FileOpKind::move ? "Move Here" : "Copy Here"});
}

std::vector<FileOpReport> AppDelegate::runTransferJob(FileOpKind kind, const std::string& kindWord,
                                                      const std::vector<std::string>& sources,
                                                      const std::string& destination,
                                                      std::optional<Date> startedAt) {
    const auto token = beginTransferProgress(kindWord);
    if (!startedAt)
        startedAt = Date::now();
    // The resolver fills this through a reference while run() is under way, and recordActivity
    // reads it afterwards, so it has to live in this scope.
    ConflictChoices conflictChoices;
    const auto reports = FileOpExecutor::run(
        kind, sources, destination, conflictResolver(destination, kind, conflictChoices), services_.fileOps,
        [token] { return token->cancelled(); }, progressHandler(kindWord));
    finishTransferProgress();

    // Stays empty when there are no reports, and then hudUndoAction offers no undo either.
    std::optional<ActivityHistory::Entry> entry;
    if (!reports.empty())
        entry = recordActivity(kind, destination, *startedAt, reports, conflictChoices);
    // Moves are not verified: the moved item is the original.
    const auto receipt =
        kind == FileOpKind::copy ? verifyCopiesReceipt(reports) : CopyVerification::Receipt{};
    // For a move the receipt is a default one. The undo action is worked out here, after the entry
    // is recorded, since it needs that entry.
    logReports(reports, kindWord, hudUndoAction(entry), receipt.clause, receipt.isWarning);
    recordRecentDestinationIfCompleted(destination, reports);
    recordLastTransferIfCompleted(kind, destination, reports);
    return reports;
}

std::shared_ptr<FileOpCancellationToken> AppDelegate::beginTransferProgress(const std::string& kind) {
    auto token = std::make_shared<FileOpCancellationToken>();
    std::weak_ptr<AppDelegate> weak = lifetime_;
    // Waits for the main thread, so the panel is up and the token is tracked before the first item
    // is handled. If the delegate is gone, the token is still returned, but no Cancel button is
    // tied to it.
    mainQueue_.sync([weak, token, kind] {
        auto self = weak.lock();
        if (!self)
            return;
        self->trackFileJobToken(token);
        self->transferProgressWindowController_->begin(kind, [token, kind] {
            // Only marks the token; the job ends when it next asks, so the panel stays until
            // finishTransferProgress.
            token->cancel();
            VTLog::write("KW_OP " + kind + " cancel requested");
        });
    });
    return token;
}

FileOpExecutor::ProgressListener AppDelegate::progressHandler(const std::string& kind) {
    // A job of many small items reports far faster than the panel can show; the panel only ever
    // needs the latest snapshot, and the job must not wait for the main thread.
    std::weak_ptr<AppDelegate> weak = lifetime_;
    return CoalescingHop<FileOpExecutor::Progress>::make(
        mainQueue_, [weak, kind](const FileOpExecutor::Progress& progress) {
            if (auto self = weak.lock())
                self->transferProgressWindowController_->update(kind, progress);
        });
}

void AppDelegate::finishTransferProgress() {
    std::weak_ptr<AppDelegate> weak = lifetime_;
    // Posted without waiting, so the job can go on to its records while the panel closes.
    mainQueue_.async([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // Dropped before the panel is hidden, so that a late click cannot cancel a token whose job
        // has finished.
        self->transferProgressWindowController_->setOnCancel(nullptr);
        self->transferProgressWindowController_->orderOut();
    });
}

FileOpExecutor::ResolveConflicts AppDelegate::conflictResolver(const std::string& destDir, FileOpKind kind,
                                                               ConflictChoices& choices) {
    // Holds `this` and a reference to the caller's choices, so the function is valid only during
    // the run() call it is given to.
    return [this, destDir, kind, &choices](const std::vector<std::string>& conflicts) {
        auto answer = promptConflict(conflicts, destDir, kind, std::nullopt);
        // No answer adds nothing and is passed on as it is. Answers from several calls add up, and
        // for a path asked about twice the later choice replaces the earlier one.
        if (answer) {
            for (const auto& [path, choice] : *answer)
                choices[path] = choice;
        }
        return answer;
    };
}

std::optional<AppDelegate::ConflictChoices>
AppDelegate::promptConflict(const std::vector<std::string>& conflicts, const std::string& destDir,
                            FileOpKind kind, const std::optional<std::string>& verb) {
    // On the main thread the alert runs directly, since waiting there for the main queue would
    // mean waiting for itself.
    if (mainQueue_.isMainThread())
        return runConflictAlert(conflicts, destDir, kind, verb);
    std::optional<ConflictChoices> answer;
    std::weak_ptr<AppDelegate> weak = lifetime_;
    // Capturing by reference works because sync returns only after the block has run. With the
    // delegate gone the answer stays empty, just as when none was given.
    mainQueue_.sync([&] {
        if (auto self = weak.lock())
            answer = self->runConflictAlert(conflicts, destDir, kind, verb);
    });
    return answer;
}

std::optional<AppDelegate::ConflictChoices>
AppDelegate::runConflictAlert(const std::vector<std::string>& conflicts, const std::string& destDir,
                              FileOpKind kind, const std::optional<std::string>& verbOverride) {
    // Modal: the calling job stands still until a button is pressed, and one press settles all the
    // conflicts passed in.
    const auto button =
        services_.alerts.runModal(ConflictAlert::makeAlert(conflicts, destDir, kind, verbOverride));
    return ConflictAlert::answer(conflicts, button);
}

std::optional<ActivityHistory::Entry> AppDelegate::recordActivity(FileOpKind kind,
                                                                  const std::string& destination,
                                                                  Date startedAt,
                                                                  const std::vector<FileOpReport>& reports,
                                                                  const ConflictChoices& conflictChoices) {
    auto entry = ActivityHistory::makeEntry(kind, destination, startedAt, Date::now(), reports,
                                            conflictChoices, Uuid::make());
    // Stored before the reload is posted, so that the window finds the new entry when it reads the
    // store.
    activityHistoryStore_.record(entry);
    VTLog::write(fmt::format("activity: recorded {} {} dest={}",
                             entry.kind == ActivityHistory::OperationKind::copy ? "copy" : "move",
                             entry.resultLine(), entry.destination));
    std::weak_ptr<AppDelegate> weak = lifetime_;
    mainQueue_.async([weak] {
        if (auto self = weak.lock())
            self->activityHistoryWindowController().reload();
    });
    return entry;
}

CopyVerification::Receipt AppDelegate::verifyCopiesReceipt(const std::vector<FileOpReport>& reports) {
    return CopyVerification::verifyCopiesReceipt(reports, services_.fileOps, services_.copyHasher);
}

// Returns an empty function when there is no entry or nothing could be undone, so the notice can
// leave undo out. The plan made here only decides that; the action passes on the whole entry and
// not the plan.
std::function<void()> AppDelegate::hudUndoAction(const std::optional<ActivityHistory::Entry>& entry) {
    if (!entry)
        return nullptr;
    if (ActivityHistory::conservativeUndoPlan(*entry, services_.fileOps.exists).empty())
        return nullptr;
    std::weak_ptr<AppDelegate> weak = lifetime_;
    return [weak, entry = *entry] {
        if (auto self = weak.lock())
            self->undoActivity(entry);
    };
}

void AppDelegate::logReports(const std::vector<FileOpReport>& reports, const std::string& kind,
                             std::function<void()> undoAction, const std::optional<std::string>& receipt,
                             bool receiptIsWarning) {
    for (const auto& report : reports) {
        std::string line = fmt::format("KW_OP {} {} {} -> {}", kind, toString(report.outcome), report.source,
                                       report.destination.value_or("-"));
        if (report.error)
            line += " err=" + *report.error;
        VTLog::write(line);
    }
    const auto completed = std::count_if(reports.begin(), reports.end(), [](const FileOpReport& report) {
        return report.outcome == FileOpReport::Outcome::completed;
    });
    // Counts only completed reports: with three reports, one of them skipped, the line ends in
    // "DONE 2/3 completed".
    VTLog::write(fmt::format("KW_OP {} DONE {}/{} completed", kind, completed, reports.size()));

    std::weak_ptr<AppDelegate> weak = lifetime_;
    // The reports and texts are copied into the block, since it runs after this method has
    // returned.
    mainQueue_.async([weak, reports, kind, undoAction = std::move(undoAction), receipt, receiptIsWarning] {
        if (auto self = weak.lock())
            self->resultHUDWindowController_->show(kind, reports, undoAction, receipt, receiptIsWarning);
    });
}

void AppDelegate::recordRecentDestinationIfCompleted(const std::string& destination,
                                                     const std::vector<FileOpReport>& reports) {
    // One completed item is enough: a job with 1 of 5 done still records its destination, while a
    // wholly failed or cancelled one leaves the recents as they were.
    if (!anyCompleted(reports))
        return;
    Favorites::saveRecents(Favorites::recordingRecent(destination, Favorites::loadRecords(),
                                                      Favorites::loadRecents(), Uuid::make));
    VTLog::write("recents: recorded " + destination);
}

void AppDelegate::recordLastTransferIfCompleted(FileOpKind kind, const std::string& destination,
                                                const std::vector<FileOpReport>& reports) {
    // The same rule as for the recents, so a job that completed nothing does not replace the last
    // transfer.
    if (!anyCompleted(reports))
        return;
    if (auto record = LastTransfer::makeRecord(kind, destination))
        LastTransfer::save(record);
    VTLog::write(fmt::format("lastTransfer: recorded {} -> {}", toString(kind), destination));
}

} // namespace veltrip
