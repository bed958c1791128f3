/*
 * Removes files, to the trash or for good, and copies files to the Desktop. Both removals end in
 * scheduleRemovalJob, which runs the given batch function on the file job queue; a permanent
 * delete must first pass the protected path check and then the user's confirmation. The Desktop
 * copy is an ordinary file operation with its target replaced.
 */
#include "Veltrip/AppDelegate.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/FileOps/DeleteAlert.h"
#include "VeltripPlatform/XdgPaths.h"

#include <fmt/format.h>

namespace veltrip {

void AppDelegate::handleMoveToTrash(const VTCommand& command) {
    if (command.paths.empty()) {
        VTLog::write("moveToTrash: no source paths, ignored");
        return;
    }
    scheduleRemovalJob("trash", command.paths, FileOpExecutor::trash);
}

void AppDelegate::handleDeleteImmediately(const VTCommand& command) {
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
    // Asked before anything is queued, so a refusal leaves no job behind and the job itself needs
    // no question.
    if (!confirmPermanentDelete(command.paths)) {
        VTLog::write(fmt::format("deleteImmediately: cancelled at confirmation, {} item(s) kept",
                                 command.paths.size()));
        return;
    }
    VTLog::write(fmt::format("deleteImmediately: confirmed {} item(s)", command.paths.size()));
    scheduleRemovalJob("delete", command.paths, FileOpExecutor::deleteItems);
}

bool AppDelegate::confirmPermanentDelete(const std::vector<std::string>& paths) {
    return DeleteAlert::confirmed(services_.alerts.runModal(DeleteAlert::makeConfirmation(paths)));
}

void AppDelegate::presentDeleteRefused(const std::string& path) {
    services_.alerts.runModal(DeleteAlert::makeRefusal(path));
}

// Trash and delete differ only in `kind`, the label for progress and log, and in `batch`, which
// does the work. The job captures copies of its arguments because it can run after this call has
// returned. It holds the delegate weakly while queued and strongly while running; if the delegate
// is gone by then, nothing is removed.
void AppDelegate::scheduleRemovalJob(const std::string& kind, const std::vector<std::string>& paths,
                                     RemovalBatch batch) {
    std::weak_ptr<AppDelegate> weak = lifetime_;
    fileOpQueue_.async([weak, kind, paths, batch] {
        auto self = weak.lock();
        if (!self)
            return;
        const auto token = self->beginTransferProgress(kind);
        const auto reports = batch(
            paths, self->services_.fileOps, [token] { return token->cancelled(); },
            self->progressHandler(kind));
        self->finishTransferProgress();
        self->logReports(reports, kind, nullptr, std::nullopt, false);
    });
}

void AppDelegate::handleCopyToDesktop(const VTCommand& command) {
    // The user's Desktop folder always resolves (user-dirs.dirs, else ~/Desktop); when it does not
    // exist, the copy's own destination check says so.
    VTCommand toDesktop = command;
    toDesktop.targetPath = XdgPaths::desktopDir();
    handleFileOp(toDesktop, FileOpKind::copy);
}

} // namespace veltrip
