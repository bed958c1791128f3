/*
 * Opens the compare window for a command and runs the copy that a plan from it asks for.
 * handleCompareSync turns a preset, or the selected paths and target, into the window's starting
 * folders. The window is made on first use and calls back here to pick folders, list them and
 * execute a plan. executeCompareSync only checks the plan and queues a file job, so its success
 * means the copy is queued, not finished.
 */
#include "Veltrip/CompareSync/CompareSyncFeature.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/CompareSync/CompareSyncWindowController.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/CompareSync/CompareSyncSnapshot.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripCore/Shelf/Shelf.h"
#include "VeltripPlatform/FileSystem.h"

#include <QApplication>

namespace veltrip {

namespace {

// One tag for a sync's progress, job record and log lines, so they all carry the same kind.
constexpr auto syncKind = "sync";

// The path form of a selected item: trailing "/" dropped, as a file URL would give it back.
std::string pathForm(const std::string& path) {
    return ReferenceFormat::stripTrailingSlashes(path);
}

} // namespace

CompareSyncFeature::CompareSyncFeature(AppDelegate& app) : app_(app) {}

CompareSyncFeature::~CompareSyncFeature() = default;

// A preset wins over any paths in the command. Otherwise the first two selected folders become
// source and target, and the command's target fills in when fewer are selected. Selected /a and /b
// with target /c compare /a with /b; /a alone compares with /c; no folder at all makes /c the
// source.
void CompareSyncFeature::handleCompareSync(const VTCommand& command) {
    if (command.syncPresetID) {
        VTLog::write("compareSync: preview preset=" + *command.syncPresetID);
        compareSyncWindowController().show(std::nullopt, std::nullopt, command.syncPresetID);
        return;
    }
    std::vector<std::string> selected;
    for (const auto& path : command.paths)
        selected.push_back(pathForm(path));
    std::vector<std::string> folders;
    // Files in the selection are dropped here, so one folder selected among several files still
    // counts as a single folder.
    for (auto& path : Shelf::normalize(selected)) {
        if (FileSystem::isDirectory(path))
            folders.push_back(std::move(path));
    }
    std::optional<std::string> targetFolder;
    if (command.targetPath) {
        const std::string path = pathForm(*command.targetPath);
        if (FileSystem::isDirectory(path))
            targetFolder = path;
    }

    std::optional<std::string> source;
    std::optional<std::string> target;
    if (folders.size() >= 2) {
        source = folders[0];
        target = folders[1];
    } else if (folders.size() == 1) {
        source = folders[0];
        // A folder is not offered as its own target: with /a selected and /a/ as the command's
        // target, the slash is already stripped, the two match, and the target is left open.
        if (targetFolder && *targetFolder != folders[0])
            target = targetFolder;
    } else {
        source = targetFolder;
    }
    VTLog::write("compareSync: preview source=" + source.value_or("-") + " target=" + target.value_or("-"));
    compareSyncWindowController().show(source, target, std::nullopt);
}

// Builds the window once and returns the same one afterwards. Its callbacks hold the app weakly,
// so the window neither keeps the app alive nor reaches into it once it is gone; each gives a
// fallback answer instead.
CompareSyncWindowController& CompareSyncFeature::compareSyncWindowController() {
    if (!compareSyncWindowController_) {
        std::weak_ptr<AppDelegate> weak = app_.lifetime();
        const auto picker = [weak](std::string prompt) {
            return [weak, prompt]() -> std::optional<std::string> {
                if (auto self = weak.lock())
                    return self->compareSync().chooseCompareFolder(prompt);
                return std::nullopt;
            };
        };
        compareSyncWindowController_ = std::make_unique<CompareSyncWindowController>(
            picker("Choose Source"), picker("Choose Target"),
            [weak](const std::string& folder) -> std::optional<std::vector<CompareSync::Entry>> {
                // With the app gone the answer is an empty list, because nullopt is kept for a
                // path that is not a folder.
                if (weak.expired())
                    return std::vector<CompareSync::Entry>();
                if (!FileSystem::isDirectory(folder))
                    return std::nullopt;
                return compareEntries(folder);
            },
            [weak](const CompareSync::Plan& plan) -> std::optional<std::string> {
                if (auto self = weak.lock())
                    return self->compareSync().executeCompareSync(plan);
                return "Veltrip isn't ready. Try again in a moment.";
            },
            app_.mainQueue(), app_.services().alerts);
    }
    return *compareSyncWindowController_;
}

std::optional<std::string> CompareSyncFeature::chooseCompareFolder(const std::string& prompt) {
    return app_.services().folders.chooseFolder(FolderChoice{"Choose a folder to compare", prompt});
}

std::vector<CompareSync::Entry> CompareSyncFeature::compareEntries(const std::string& folder) {
    return CompareSync::snapshot(folder);
}

// Returns nullopt once the job is queued, or a message saying why nothing was. Failures during the
// copy itself come out through the job's reports.
std::optional<std::string> CompareSyncFeature::executeCompareSync(const CompareSync::Plan& plan) {
    const auto ops = plan.executableOps();
    if (ops.empty()) {
        VTLog::write("compareSync: no executable copy/update items, ignored");
        return "Nothing to copy or update. Refresh to compare again.";
    }
    // The target can vanish between the comparison and this call, so it is checked again before
    // queuing.
    if (!FileSystem::isDirectory(plan.targetRoot)) {
        VTLog::write("compareSync: target " + plan.targetRoot + " is not an existing directory");
        return "The target folder is no longer there. Choose it again.";
    }
    std::vector<std::string> sources;
    sources.reserve(ops.size());
    for (const auto& op : ops)
        sources.push_back(op.source);
    // Taken before queuing, so the job record and the activity entry share one start time, which
    // includes any wait in the queue.
    const Date startedAt = Date::now();
    // Captures copies of the sources and target, since the caller's plan may be gone when the job
    // runs, and gets the app as a parameter instead of capturing this feature.
    app_.scheduleFileJob([sources, targetRoot = plan.targetRoot, startedAt](AppDelegate& self) {
        TransferJobSteps& steps = self.jobSteps();
        const auto token = steps.beginTransferProgress(syncKind);
        RecordedJob job(JobRecord::begun(syncKind, JobRecord::Check::copy, targetRoot, startedAt));
        // Declared outside the run because it is used twice: by the conflict resolver during the
        // copy and by recordActivity after it.
        TransferJobSteps::ConflictChoices choices;
        const auto reports = FileOpExecutor::run(
            FileOpKind::copy, sources, targetRoot,
            steps.conflictResolver(targetRoot, FileOpKind::copy, choices), self.services().fileOps,
            [token] { return token->cancelled(); }, steps.progressHandler(syncKind),
            TransferJobSteps::recordingPlan(job, FileOpKind::copy));
        steps.finishTransferProgress();
        TransferJobSteps::SharedEntry entry;
        // A run without reports leaves no activity entry, so the entry passed on to the undo
        // action is the default one.
        if (!reports.empty())
            entry = steps.recordActivity(FileOpKind::copy, targetRoot, startedAt, reports, choices, job.id());
        steps.logReports(reports, syncKind, steps.hudUndoAction(std::move(entry)), std::nullopt, false);
        steps.recordRecentDestinationIfCompleted(targetRoot, reports);
    });
    return std::nullopt;
}

} // namespace veltrip
