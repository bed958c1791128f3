#pragma once

#include "Veltrip/FileJobs/ResultHUDWindowController.h"
#include "Veltrip/FileJobs/TransferProgressWindowController.h"

#include "VeltripCore/FileOps/ConflictResolution.h"
#include "VeltripCore/FileOps/CopyVerification.h"
#include "VeltripCore/FileOps/FileOpCancellationToken.h"
#include "VeltripCore/FileOps/FileOpExecutor.h"
#include "VeltripCore/FileOps/FileOpKind.h"
#include "VeltripCore/FileOps/JobRecordStore.h"
#include "VeltripCore/History/ActivityHistory.h"
#include "VeltripCore/History/ActivityHistoryStore.h"

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrip {

class AppDelegate;

// The steps every file-changing job of the app is built from, and the two windows they drive: the
// progress panel and the result notice. A job calls the steps it needs in its own order, on its
// queue's thread unless a step says otherwise; `kind` is the job's kind word ("move", "copyHere",
// "trash", "undo", a tool's own), which the panel, the log lines and the notice show.
class TransferJobSteps {
public:
    using FileOpReport = FileOpExecutor::FileOpReport;
    using ConflictChoices = std::map<std::string, ConflictResolution>;

    explicit TransferJobSteps(AppDelegate& app);
    ~TransferJobSteps();

    ResultHUDWindowController& resultHUDWindowController() { return *resultHUDWindowController_; }
    TransferProgressWindowController& transferProgressWindowController() {
        return *transferProgressWindowController_;
    }

    // Opens the progress panel (waiting until it is asked to open) with a Cancel that sets the
    // returned token; the token is also the one a quit stops.
    std::shared_ptr<FileOpCancellationToken> beginTransferProgress(const std::string& kind);
    // The token of a job that shows no panel, which only a quit sets.
    std::shared_ptr<FileOpCancellationToken> quitToken();
    // Forwards the job's progress to the panel; only the latest snapshot waits for the main thread.
    FileOpExecutor::ProgressListener progressHandler(const std::string& kind);
    // Hides the panel; returns at once.
    void finishTransferProgress();

    // The executor's conflict question, asked on the main thread; every answer is added to `choices`,
    // which must outlive the job's run.
    FileOpExecutor::ResolveConflicts conflictResolver(const std::string& destDir, FileOpKind kind,
                                                      ConflictChoices& choices);
    // Asks the conflict alert on the main thread, from any thread; none when it was cancelled.
    std::optional<ConflictChoices> promptConflict(const std::vector<std::string>& conflicts,
                                                  const std::string& destDir, FileOpKind kind,
                                                  const std::optional<std::string>& verb);

    // The executor's plan listener of a recorded move or copy: the plan goes into the job's record,
    // which is written before the first item is touched.
    static FileOpExecutor::PlanListener recordingPlan(RecordedJob& job, FileOpKind kind);

    // Records a move or copy in the activity history, logs it and refreshes the history window. The
    // entry's id is the job record's, when the job has one.
    // An entry, once made, is shared as it is by the history, the notice's Undo and the window: one
    // of a hundred thousand items takes a while to copy.
    using SharedEntry = std::shared_ptr<const ActivityHistory::Entry>;
    SharedEntry recordActivity(FileOpKind kind, const std::string& destination, Date startedAt,
                               const std::vector<FileOpReport>& reports,
                               const ConflictChoices& conflictChoices,
                               const std::optional<std::string>& id = std::nullopt);
    // The same for an entry the job made itself.
    SharedEntry recordEntry(ActivityHistory::Entry entry);

    // The same in two halves, so that the job checks its copies while the history is written: the
    // first makes the entry and starts writing it on a thread of its own; the second waits for the
    // write, logs whether the file took it and refreshes the history window with the history written.
    struct ActivityRecording {
        SharedEntry entry;
        std::future<ActivityHistoryStore::Recorded> written;
    };
    ActivityRecording beginRecordingActivity(FileOpKind kind, const std::string& destination, Date startedAt,
                                             const std::vector<FileOpReport>& reports,
                                             const ConflictChoices& conflictChoices,
                                             const std::optional<std::string>& id = std::nullopt);
    ActivityRecording beginRecording(ActivityHistory::Entry entry);
    void finishRecordingActivity(ActivityRecording& recording);
    // The receipt of a copy's completed items, hashing them on the calling thread.
    CopyVerification::Receipt verifyCopiesReceipt(const std::vector<FileOpReport>& reports);
    // The notice's Undo for a recorded entry, or none when nothing could be undone safely.
    std::function<void()> hudUndoAction(SharedEntry entry);
    // One "KW_OP" line per report and the summary line, then the result notice on the main thread.
    // The notice reads `noticeKind` instead of `kind` when one is given.
    void logReports(std::vector<FileOpReport> reports, const std::string& kind,
                    std::function<void()> undoAction, const std::optional<std::string>& receipt,
                    bool receiptIsWarning, const std::string& noticeKind = {});
    // Recent destinations and the last transfer, when at least one item completed.
    void recordRecentDestinationIfCompleted(const std::string& destination,
                                            const std::vector<FileOpReport>& reports);
    void recordLastTransferIfCompleted(FileOpKind kind, const std::string& destination,
                                       const std::vector<FileOpReport>& reports);

private:
    std::optional<ConflictChoices> runConflictAlert(const std::vector<std::string>& conflicts,
                                                    const std::string& destDir, FileOpKind kind,
                                                    const std::optional<std::string>& verbOverride);

    AppDelegate& app_;
    std::unique_ptr<ResultHUDWindowController> resultHUDWindowController_;
    std::unique_ptr<TransferProgressWindowController> transferProgressWindowController_;
};

} // namespace veltrip
