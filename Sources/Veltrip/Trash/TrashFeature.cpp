#include "Veltrip/Trash/TrashFeature.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/FileJobsFeature.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/FileOps/DeleteAlert.h"
#include "VeltripPlatform/XdgPaths.h"

#include <fmt/format.h>

namespace veltrip {

void TrashFeature::handleMoveToTrash(const VTCommand& command) {
    if (command.paths.empty()) {
        VTLog::write("moveToTrash: no source paths, ignored");
        return;
    }
    scheduleRemovalJob("trash", command.paths, FileOpExecutor::trash);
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
    scheduleRemovalJob("delete", command.paths, FileOpExecutor::deleteItems);
}

bool TrashFeature::confirmPermanentDelete(const std::vector<std::string>& paths) {
    return DeleteAlert::confirmed(app_.services().alerts.runModal(DeleteAlert::makeConfirmation(paths)));
}

void TrashFeature::presentDeleteRefused(const std::string& path) {
    app_.services().alerts.runModal(DeleteAlert::makeRefusal(path));
}

// Removals record no history and offer no Undo.
void TrashFeature::scheduleRemovalJob(const std::string& kind, const std::vector<std::string>& paths,
                                      RemovalBatch batch) {
    app_.scheduleFileJob([kind, paths, batch](AppDelegate& self) {
        TransferJobSteps& steps = self.jobSteps();
        const auto token = steps.beginTransferProgress(kind);
        const auto reports = batch(
            paths, self.services().fileOps, [token] { return token->cancelled(); },
            steps.progressHandler(kind));
        steps.finishTransferProgress();
        steps.logReports(reports, kind, nullptr, std::nullopt, false);
    });
}

void TrashFeature::handleCopyToDesktop(const VTCommand& command) {
    // The user's Desktop folder always resolves (user-dirs.dirs, else ~/Desktop); when it does not
    // exist, the copy's own destination check says so.
    app_.fileJobs().moveOrCopy(FileOpKind::copy, command.paths, XdgPaths::desktopDir());
}

} // namespace veltrip
