/*
 * Queues duplicate scans and clean-ups and brings their results back to the window through
 * postToMain. A scan command is checked first, then beginDuplicateScan shows the window as
 * scanning and schedules the work, whose review ends in the window's present. A confirmed clean-up
 * closes the circle: it runs as a file job, leaves a note on the window and starts a new scan of
 * the same folder.
 */
#include "Veltrip/Duplicates/DuplicatesFeature.h"

#include "Veltrip/Activity/ActivityFeature.h"
#include "Veltrip/AppDelegate.h"
#include "Veltrip/Duplicates/DuplicateScanWindowController.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Duplicates/DuplicateFiles.h"
#include "VeltripCore/Duplicates/DuplicateReview.h"
#include "VeltripCore/FileOps/FileOpExecutor.h"
#include "VeltripPlatform/FileSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <thread>

namespace veltrip {

DuplicatesFeature::DuplicatesFeature(AppDelegate& app) : app_(app) {}

// Defaulted here, where the window controller is a complete type, as its unique_ptr needs.
DuplicatesFeature::~DuplicatesFeature() = default;

void DuplicatesFeature::handleDuplicateScan(const VTCommand& command) {
    if (!command.targetPath) {
        VTLog::write("duplicateScan: no target folder, ignored");
        return;
    }
    // Normalized before the checks, so the test, the log, the window and the scan all use the same
    // spelling of the path.
    const std::string folder = Favorites::normalizePath(*command.targetPath);
    if (folder.empty() || !FileSystem::isDirectory(folder)) {
        VTLog::write(fmt::format("duplicateScan: {} is not an existing directory, ignored", folder));
        return;
    }
    beginDuplicateScan(folder);
}

void DuplicatesFeature::beginDuplicateScan(const std::string& folder) {
    VTLog::write("duplicateScan: scanning " + folder);
    duplicateScanWindowController().showScanning(folder);
    app_.scheduleScan([folder](AppDelegate& self) {
        const auto entries = DuplicateFiles::entries(folder);
        // hardware_concurrency may return 0 when the count is unknown; max turns that into 1
        // worker, while 8 stays 8.
        const auto signatures =
            DuplicateFiles::signatures(entries, std::max(1u, std::thread::hardware_concurrency()));
        auto groups =
            DuplicateScan::groups(entries, [&](const std::string& path) -> std::optional<std::string> {
                // A path without a signature gives nullopt, so the grouping can tell it from a
                // file that has one.
                const auto found = signatures.find(path);
                return found == signatures.end() ? std::nullopt : std::optional(found->second);
            });
        auto model = DuplicateReview::model(groups);
        // Logged before the next statement moves the model and groups away.
        VTLog::write(fmt::format("duplicateScan: {} file(s) \u2192 {} group(s), {} duplicate(s)",
                                 entries.size(), model.groupCount, model.duplicateCount));
        // Widgets may be used only on the main thread, so the review is posted there. The captures
        // are const inside the lambda, so present receives copies.
        self.postToMain([model = std::move(model), groups = std::move(groups), folder](AppDelegate& self) {
            self.duplicates().duplicateScanWindowController().present(model, groups, folder);
        });
    });
}

void DuplicatesFeature::handleDuplicateCleanup(const std::vector<DuplicateScan::Group>& groups,
                                               const std::string& folder) {
    if (groups.empty()) {
        VTLog::write("duplicateCleanup: no groups, ignored");
        return;
    }
    // Groups and folder are captured by value: the arguments refer to the window's members, which
    // may change before the job runs.
    app_.scheduleFileJob([groups, folder](AppDelegate& self) {
        // A candidate that gained another name since the scan would free nothing: it stays too.
        const auto cleanup =
            DuplicateScan::verifiedCleanup(groups, DuplicateScan::KeepRule::firstInGroup,
                                           [](const std::string& kept, const std::string& candidate) {
                                               // The content comparison comes first, so the check
                                               // for other names is made only for a candidate that
                                               // still matches. Both look at the disk as the job
                                               // runs, so a file edited since the scan is spared.
                                               return DuplicateFiles::sameContent(kept, candidate) &&
                                                      !DuplicateFiles::hasOtherNames(candidate);
                                           });
        VTLog::write("duplicateCleanup: " + cleanup.logLine());
        if (!cleanup.isEmpty()) {
            // Trashed duplicates stay recoverable from the Trash; nothing is recorded and there is no Undo.
            TransferJobSteps& steps = self.jobSteps();
            // The executor polls this token, which is how a cancel reaches the trashing.
            const auto token = steps.beginTransferProgress("trash");
            const auto reports = FileOpExecutor::trash(
                cleanup.trashPaths, self.services().fileOps, [token] { return token->cancelled(); },
                steps.progressHandler("trash"));
            steps.finishTransferProgress();
            steps.logReports(reports, "trash", nullptr, std::nullopt, false);
        } else {
            VTLog::write(
                fmt::format("duplicateCleanup: no candidate verified identical ({} skipped); nothing trashed",
                            cleanup.skippedCount()));
        }
        // Made whether or not anything was trashed, so a clean-up that spared every file still
        // leads to a note and a rescan.
        const auto note = DuplicateReview::cleanupKeptNote(std::int64_t(cleanup.skippedCount()));
        self.postToMain([note, folder](AppDelegate& self) {
            // Set before the rescan starts, so it is already waiting when that scan's present
            // builds the status.
            self.duplicates().duplicateScanWindowController().cleanupNote = note;
            self.duplicates().beginDuplicateScan(folder);
        });
    });
}

DuplicateScanWindowController& DuplicatesFeature::duplicateScanWindowController() {
    if (!duplicateScanWindowController_) {
        // The handlers hold the app weakly and do nothing once it is gone. Creation takes no lock,
        // so this belongs on the main thread; the queued jobs come here through postToMain.
        const auto lifetime = app_.lifetime();
        duplicateScanWindowController_ = std::make_unique<DuplicateScanWindowController>(
            [lifetime](const std::vector<std::string>& paths) {
                if (const auto app = lifetime.lock())
                    app->activity().revealPathsInFinder(paths, true);
            },
            [lifetime](const std::vector<DuplicateScan::Group>& groups, const std::string& folder) {
                if (const auto app = lifetime.lock())
                    app->duplicates().handleDuplicateCleanup(groups, folder);
            },
            app_.services().alerts);
    }
    return *duplicateScanWindowController_;
}

} // namespace veltrip
