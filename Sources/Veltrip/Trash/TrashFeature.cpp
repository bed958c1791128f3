/*
 * Turns three commands into file work: trashing and permanent deletion become queued jobs through
 * the app delegate, while copying to the Desktop is handed to the file-jobs feature. Empty
 * selections, protected paths and the confirmation are dealt with before a delete is queued.
 * Inside a job the order is fixed: begin progress, run the executor with a cancel check and a
 * progress handler, finish progress, log the reports. Trashing also writes a job record before it
 * moves anything and a history entry afterwards, tied together by the job's id.
 */
#include "Veltrip/Trash/TrashFeature.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/FileJobsFeature.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/FileOps/DeleteAlert.h"
#include "VeltripCore/FileOps/JobRecordStore.h"
#include "VeltripPlatform/Trash.h"
#include "VeltripPlatform/XdgPaths.h"

#include <fmt/format.h>

namespace veltrip {

void TrashFeature::handleMoveToTrash(const VTCommand& command) {
    if (command.paths.empty()) {
        VTLog::write("moveToTrash: no source paths, ignored");
        return;
    }
    moveToTrash(command.paths);
}

void TrashFeature::handleDeleteImmediately(const VTCommand& command) {
    if (command.paths.empty()) {
        VTLog::write("deleteImmediately: no source paths, ignored");
        return;
    }
    // One protected item refuses the whole selection, before anything is asked or deleted.
    if (const auto protectedPath = DeleteAlert::firstProtectedPath(command.paths, XdgPaths::home())) {
        VTLog::write("deleteImmediately: REFUSED, protected path in selection: " + *protectedPath);
        presentDeleteRefused(*protectedPath);
        return;
    }
    if (!confirmPermanentDelete(command.paths)) {
        VTLog::write(fmt::format("deleteImmediately: cancelled at confirmation, {} item(s) kept",
                                 command.paths.size()));
        return;
    }
    VTLog::write(fmt::format("deleteImmediately: confirmed {} item(s)", command.paths.size()));
    // A permanent deletion records no history and offers no Undo.
    app_.scheduleFileJob([paths = command.paths](AppDelegate& self) {
        TransferJobSteps& steps = self.jobSteps();
        const auto token = steps.beginTransferProgress("delete");
        const auto reports = FileOpExecutor::deleteItems(
            paths, self.services().fileOps, [token] { return token->cancelled(); },
            steps.progressHandler("delete"));
        steps.finishTransferProgress();
        steps.logReports(reports, "delete", nullptr, std::nullopt, false);
    });
}

bool TrashFeature::confirmPermanentDelete(const std::vector<std::string>& paths) {
    return DeleteAlert::confirmed(app_.services().alerts.runModal(DeleteAlert::makeConfirmation(paths)));
}

void TrashFeature::presentDeleteRefused(const std::string& path) {
    app_.services().alerts.runModal(DeleteAlert::makeRefusal(path));
}

void TrashFeature::moveToTrash(const std::vector<std::string>& paths) {
    // The paths are copied into the job because the caller's vector may be gone by the time it
    // runs; the feature itself is reached through the delegate the job is handed.
    app_.scheduleFileJob([paths](AppDelegate& self) { self.trash().runTrashJob(paths); });
}

void TrashFeature::runTrashJob(const std::vector<std::string>& paths) {
    constexpr const char* kind = "trash";
    TransferJobSteps& steps = app_.jobSteps();
    const auto token = steps.beginTransferProgress(kind);
    const Date startedAt = Date::now();
    RecordedJob job(
        JobRecord::begun(kind, JobRecord::Check::trash, XdgPaths::dataHome() + "/Trash", startedAt));
    for (const auto& path : paths)
        job.record().items.push_back({path, std::nullopt, std::nullopt, std::nullopt});
    // Written before the first item moves, so a job that is cut short still leaves the list of
    // what it set out to trash.
    job.write();
    // Filled by the executor with the place each source ended up in, and looked up by source path
    // below.
    FileOpExecutor::TrashedPaths trashed;
    const auto reports = FileOpExecutor::trash(
        paths, app_.services().fileOps, [token] { return token->cancelled(); }, steps.progressHandler(kind),
        &trashed);
    steps.finishTransferProgress();

    // The entry says where each item lies in the Trash, which its Undo puts back.
    auto items = reports;
    // Starts as the Trash under the data home and gives way to the folder of the first completed
    // item with a known place. If a fails while b and c succeed, the entry names the folder
    // holding b, even when c lies in another.
    std::string trashFolder = job.record().destination;
    bool folderFound = false;
    for (auto& item : items) {
        const auto found = trashed.find(item.source);
        // Items that did not complete, or whose place is unknown, stay in the entry with the
        // destination their report already had.
        if (item.outcome != FileOpExecutor::FileOpReport::Outcome::completed || found == trashed.end())
            continue;
        item.destination = found->second;
        if (!folderFound) {
            trashFolder = Trash::folderHolding(found->second);
            folderFound = true;
        }
    }
    TransferJobSteps::SharedEntry entry;
    if (!items.empty())
        entry = steps.recordEntry(ActivityHistory::makeEntry(
            ActivityHistory::OperationKind::trash, trashFolder, startedAt, Date::now(), items, {}, job.id()));
    // Without any reports no entry was recorded, so the undo action is made from an empty one. The
    // log gets the untouched reports, not the copy with Trash destinations filled in.
    steps.logReports(reports, kind, steps.hudUndoAction(std::move(entry)), std::nullopt, false);
}

void TrashFeature::handleCopyToDesktop(const VTCommand& command) {
    // The user's Desktop folder always resolves (user-dirs.dirs, else ~/Desktop); when it does not
    // exist, the copy's own destination check says so.
    app_.fileJobs().moveOrCopy(FileOpKind::copy, command.paths, XdgPaths::desktopDir());
}

} // namespace veltrip
