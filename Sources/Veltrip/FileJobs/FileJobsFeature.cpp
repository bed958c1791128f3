/*
 * Runs moves and copies as queued file jobs and quits without cutting one off in the middle of an
 * item. moveOrCopy settles sources and destination, then queues runTransferJob, which transfers,
 * records, verifies and reports in that order. Job tokens are tracked weakly, so terminate and
 * stopForSignal can cancel the live ones and then quit through work placed behind the jobs.
 * recoverInterruptedJobs, itself a file job, goes through the job records left behind and adds
 * missing entries to the history.
 */
#include "Veltrip/FileJobs/FileJobsFeature.h"

#include "Veltrip/Activity/ActivityFeature.h"
#include "Veltrip/Activity/ActivityHistoryWindowController.h"
#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/FileOps/JobRecordStore.h"
#include "VeltripCore/FileOps/JobRecovery.h"
#include "VeltripPlatform/FileSystem.h"

#include <QApplication>
#include <QWidget>

#include <set>

namespace veltrip {

using FileOpExecutor::FileOpReport;

void FileJobsFeature::handleFileOp(const VTCommand& command, FileOpKind kind) {
    moveOrCopy(kind, command.paths, command.targetPath);
}

void FileJobsFeature::moveOrCopy(FileOpKind kind, const std::vector<std::string>& sources,
                                 const std::optional<std::string>& target) {
    const std::string kindWord(toString(kind));
    // Checked before the destination, so nobody is asked to choose a folder for nothing.
    if (sources.empty()) {
        VTLog::write(kindWord + ": no source paths, ignored");
        return;
    }
    std::optional<std::string> destination = target;
    if (!destination) {
        destination = chooseDestinationFolder(kind);
        if (!destination) {
            VTLog::write(kindWord + ": Choose Folder cancelled, ignored");
            return;
        }
    }
    // Applies to a given folder and a chosen one alike; a missing destination is refused, not
    // created.
    if (!FileSystem::isDirectory(*destination)) {
        VTLog::write(kindWord + " FAILED: destination " + *destination +
                     " is not an existing directory, ignored");
        return;
    }
    // Taken before queueing, so the recorded start is the moment of the request and includes any
    // wait behind other jobs.
    const Date startedAt = Date::now();
    app_.scheduleFileJob([kind, sources, destination = *destination, startedAt](AppDelegate& self) {
        self.fileJobs().runTransferJob(kind, std::string(toString(kind)), sources, destination, startedAt);
    });
}

std::optional<std::string> FileJobsFeature::chooseDestinationFolder(FileOpKind kind) {
    return app_.services().folders.chooseFolder(
        FolderChoice{"Choose a destination folder", kind == FileOpKind::move ? "Move Here" : "Copy Here"});
}

// Does its work in the calling thread, so it has to be called from within a file job. A caller
// without a start time gets the present moment. createdFolders goes into both the job record and
// the history entry.
std::vector<FileOpReport> FileJobsFeature::runTransferJob(FileOpKind kind, const std::string& kindWord,
                                                          const std::vector<std::string>& sources,
                                                          const std::string& destination,
                                                          std::optional<Date> startedAt,
                                                          const std::vector<std::string>& createdFolders) {
    TransferJobSteps& steps = app_.jobSteps();
    const auto token = steps.beginTransferProgress(kindWord);
    if (!startedAt)
        startedAt = Date::now();
    // The record is made before any item is touched, and its id also goes into the history entry.
    // Recovery compares those ids to tell whether a job that was cut off had already written its
    // entry.
    RecordedJob job(JobRecord::begun(kindWord, JobRecord::checkFor(kind), destination, *startedAt));
    job.record().createdFolders = createdFolders;
    // Handed to the conflict resolver for the run and read afterwards for the history entry, so it
    // must outlive the run.
    TransferJobSteps::ConflictChoices conflictChoices;
    const auto reports = FileOpExecutor::run(
        kind, sources, destination, steps.conflictResolver(destination, kind, conflictChoices),
        app_.services().fileOps, [token] { return token->cancelled(); }, steps.progressHandler(kindWord),
        TransferJobSteps::recordingPlan(job, kind));
    steps.finishTransferProgress();

    TransferJobSteps::ActivityRecording activity;
    // Without reports there is nothing to record, and activity stays empty through the steps
    // below.
    if (!reports.empty()) {
        auto entry = ActivityHistory::makeEntry(kind, destination, *startedAt, Date::now(), reports,
                                                conflictChoices, job.id());
        entry.createdFolders = createdFolders;
        activity = steps.beginRecording(std::move(entry));
    }
    // Moves are not verified: the moved item is the original.
    const auto receipt =
        kind == FileOpKind::copy ? steps.verifyCopiesReceipt(reports) : CopyVerification::Receipt{};
    // The notice comes after both the history and the receipt.
    steps.finishRecordingActivity(activity);
    // This moves the entry out of activity, so finishRecordingActivity has to come before it.
    steps.logReports(reports, kindWord, steps.hudUndoAction(std::move(activity.entry)), receipt.clause,
                     receipt.isWarning);
    steps.recordRecentDestinationIfCompleted(destination, reports);
    steps.recordLastTransferIfCompleted(kind, destination, reports);
    return reports;
}

void FileJobsFeature::afterFileJobs(std::function<void()> work) {
    // Goes to the back of the file queue and from there to the main queue, so the work starts
    // after the jobs queued before it. That counts on the queue keeping its order. The main queue
    // is captured by reference and must still exist by then.
    app_.fileOpQueue().async(
        [&mainQueue = app_.mainQueue(), work = std::move(work)] { mainQueue.async(work); });
}

// Expired tokens are dropped on each call, which keeps the list from growing with finished jobs.
void FileJobsFeature::trackFileJobToken(const std::shared_ptr<FileOpCancellationToken>& token) {
    std::erase_if(fileJobTokens_, [](const auto& tracked) { return tracked.expired(); });
    // A job still waiting when the quit was confirmed has no token for terminate to cancel; it is
    // cancelled here as it begins.
    if (quitting_)
        token->cancel();
    fileJobTokens_.push_back(token);
}

// Quitting in the middle of a file job would leave an item half moved or half copied: the user
// is asked, and a confirmed quit lets each job finish the item it is on and stop there.
void FileJobsFeature::terminate() {
    // The first confirmed request has already queued the quit, so another has nothing to add.
    if (quitting_)
        return;
    if (!app_.fileOpQueue().busy()) {
        QCoreApplication::quit();
        return;
    }
    Alert alert;
    alert.messageText = "Quit while files are being moved or copied?";
    alert.informativeText = "Veltrip finishes the item it is working on, then stops. Items not reached yet "
                            "stay where they are.";
    alert.buttons = {"Quit", "Cancel"};
    // Return and Escape both mean Cancel, so quitting takes a deliberate choice.
    alert.defaultButton = 1;
    alert.escapeButton = 1;
    // Compared with an optional, so an answer without a button counts as Cancel too.
    if (app_.services().alerts.runModal(alert) != std::optional<std::size_t>(0)) {
        VTLog::write("quit: cancelled, file jobs go on");
        return;
    }
    // Set before the loop, so a token tracked from here on is cancelled by trackFileJobToken.
    quitting_ = true;
    VTLog::write("quit: stopping file jobs after their current item");
    for (const auto& tracked : fileJobTokens_) {
        if (auto token = tracked.lock())
            token->cancel();
    }
    // If the last job ended while the question was up, this runs straight away and the app still
    // quits.
    afterFileJobs([] {
        VTLog::write("quit: file jobs stopped");
        QCoreApplication::quit();
    });
}

void FileJobsFeature::stopForSignal() {
    // Remembered before it is overwritten. When a quit is already under way, the signal still
    // cancels tokens and closes an open dialog, but it does not queue a second quit.
    const bool wasQuitting = quitting_;
    quitting_ = true;
    for (const auto& tracked : fileJobTokens_) {
        if (auto token = tracked.lock())
            token->cancel();
    }
    // A job may be waiting for an answer (a conflict, a folder to choose): Cancel answers it.
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
    if (wasQuitting)
        return;
    afterFileJobs([] {
        VTLog::write("quit: file jobs stopped");
        QCoreApplication::quit();
    });
}

void FileJobsFeature::recoverInterruptedJobs(AfterRecovery then) {
    app_.scheduleFileJob([then = std::move(then)](AppDelegate& self) {
        auto found = JobRecordStore::leftBehind();
        std::set<std::string> startedCommands;
        // Filled only when an entry is recorded, so the history window reloads only if something
        // changed.
        std::optional<ActivityHistoryStore::Listing> history;
        // With no records left behind, the history store is not opened at all.
        if (!found.records.empty()) {
            auto& store = self.activity().activityHistoryStore();
            // A job may have been cut off after writing its entry and before its record went.
            std::set<std::string> written;
            for (const auto& listed : store.list())
                written.insert(listed.entry.id);
            for (auto& record : found.records) {
                // Copied out now because the record is moved into recover below, while the log and
                // the removal still need them.
                const std::string id = record.id;
                const std::string job = record.job;
                if (record.command)
                    startedCommands.insert(*record.command);
                // A record whose id is in the listing is passed as written, so recovery knows its
                // job already has an entry.
                const auto entryState =
                    written.contains(id) ? JobRecovery::History::written : JobRecovery::History::notWritten;
                const auto result = JobRecovery::recover(std::move(record), JobRecovery::Disk::real(),
                                                         Date::now(), entryState);
                if (result.entry) {
                    // A successful write returns the full list, so the latest one wins: of three
                    // records where the second fails, the window gets the list from the third.
                    auto recorded = store.record(*result.entry);
                    if (recorded.failure)
                        VTLog::write("recovery: could not record the " + job + " job " + id + " (" +
                                     *recorded.failure + ")");
                    else
                        history = std::move(recorded.entries);
                }
                VTLog::write(result.logLine);
                // Removed only after the entry was attempted. A stop between the two leaves the
                // record, and the next recovery finds its id already in the history. A failed
                // write does not keep the record; the log line is what remains.
                JobRecordStore::remove(id);
            }
        }
        // The lambda is mutable so the history can be moved into the window.
        self.postToMain([history = std::move(history), then,
                         startedCommands = std::move(startedCommands)](AppDelegate& owner) mutable {
            if (history)
                owner.activity().activityHistoryWindowController().reload(std::move(*history));
            // Called even when nothing was recovered, with an empty set, so startup work can
            // depend on it.
            if (then)
                then(owner, startedCommands);
        });
    });
}

} // namespace veltrip
