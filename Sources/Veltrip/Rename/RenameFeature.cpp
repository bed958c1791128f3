/*
 * Turns rename commands into windows and carries out the renames those windows ask for. A
 * command's paths lose their trailing slashes, are split into the ones that can be handled as text
 * and a count of the rest, and go to one of two windows. Each window calls back through the
 * handler it was built with into executeBatchRename, which writes a job record before anything is
 * renamed.
 */
#include "Veltrip/Rename/RenameFeature.h"

#include "Veltrip/Activity/ActivityFeature.h"
#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"
#include "Veltrip/Rename/BatchRenameWindowController.h"
#include "Veltrip/Rename/SingleFileRenameWindowController.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/FileOps/JobRecordStore.h"
#include "VeltripCore/References/PathText.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripCore/Rename/BatchRenameExecutor.h"

#include <fmt/format.h>

namespace veltrip {

namespace {

// Order and count are kept, so an empty command gives an empty list and the front is the first
// path supplied.
std::vector<std::string> normalizedPaths(const VTCommand& command) {
    std::vector<std::string> paths;
    paths.reserve(command.paths.size());
    for (const auto& path : command.paths)
        paths.push_back(ReferenceFormat::stripTrailingSlashes(path));
    return paths;
}

// Runs the renames while the delegate lives; once it is gone, nothing runs and no report comes back.
BatchRenameWindowController::ExecuteHandler executeHandler(std::weak_ptr<AppDelegate> weak) {
    // The handler lives as long as the window that holds it, so it keeps only a weak pointer; a
    // shared one would keep the delegate alive too. The lock lasts for the whole run.
    return [weak](const std::vector<BatchRename::RenameOp>& operations) {
        const auto app = weak.lock();
        return app ? app->rename().executeBatchRename(operations) : std::vector<BatchRenameExecutionReport>{};
    };
}

} // namespace

RenameFeature::RenameFeature(AppDelegate& app) : app_(app) {}

// Defined here because the header only forward-declares the window classes, and destroying their
// unique_ptr needs the full types.
RenameFeature::~RenameFeature() = default;

void RenameFeature::handleBatchRename(const VTCommand& command) {
    const auto paths = normalizedPaths(command);
    if (paths.empty()) {
        VTLog::write("batchRename: no selected paths, ignored");
        return;
    }
    showBatchRename(paths, command.renamePresetID);
}

// Of five paths with two that are not valid UTF-8, the window gets three and a leftOut of 2 for
// its status line.
void RenameFeature::showBatchRename(const std::vector<std::string>& paths,
                                    const std::optional<std::string>& presetID) {
    const auto renamable = PathText::split(paths);
    if (!renamable.text.empty())
        VTLog::write(fmt::format("batchRename: preview {} selected item(s) preset={}", renamable.text.size(),
                                 presetID.value_or("-")));
    // Comes before the window is fetched, so a command with nothing to rename does not create one.
    if (!leaveOutOfRename(renamable, "batchRename"))
        return;
    batchRenameWindowController().show(renamable.text, presetID, renamable.leftOut);
}

void RenameFeature::handleSingleFileRename(const VTCommand& command) {
    const auto paths = normalizedPaths(command);
    if (paths.empty()) {
        VTLog::write("singleFileRename: no path, ignored");
        return;
    }
    if (paths.size() > 1)
        VTLog::write(
            fmt::format("singleFileRename: {} paths supplied, renaming the first only", paths.size()));
    // Only the first path is checked: when it is left out, the notice appears even if a later path
    // could have been renamed.
    if (!leaveOutOfRename(PathText::split({paths.front()}), "singleFileRename"))
        return;
    VTLog::write("singleFileRename: " + paths.front());
    singleFileRenameWindowController().show(paths.front());
}

// True means go on, even when some paths were left out. An empty list ends in the notice as well.
bool RenameFeature::leaveOutOfRename(const PathText::Split& renamable, std::string_view verb) {
    if (renamable.leftOut > 0)
        VTLog::write(
            fmt::format("{}: left out {} path(s) that are not valid UTF-8", verb, renamable.leftOut));
    if (!renamable.text.empty())
        return true;
    app_.jobSteps().resultHUDWindowController().showLeftOutNotice("Nothing to rename",
                                                                  PathText::renameNote(renamable.leftOut));
    return false;
}

// Renames record no history; one cut short (the agent killed in the middle of many) leaves its record,
// from which the next start records what was renamed, so that Undo can name it all back.
std::vector<BatchRenameExecutionReport>
RenameFeature::executeBatchRename(const std::vector<BatchRename::RenameOp>& operations) {
    // The record below takes its folder from the first operation, so an empty list must not get
    // that far.
    if (operations.empty())
        return BatchRenameExecutor::run(operations, BatchRenameExecutor::Disk::real());
    RecordedJob job(JobRecord::begun("batchRename", JobRecord::Check::move,
                                     ReferenceFormat::parent(operations.front().source)));
    for (const auto& op : operations)
        job.record().items.push_back({op.source, op.destination, std::nullopt, std::nullopt});
    // Written with all the pairs before the first rename; written later, it would miss renames
    // already done when the process is killed.
    job.write();
    return BatchRenameExecutor::run(operations, BatchRenameExecutor::Disk::real());
}

BatchRenameWindowController& RenameFeature::batchRenameWindowController() {
    if (!batchRenameWindowController_) {
        auto reveal = [weak = app_.lifetime()](const std::vector<std::string>& paths) {
            if (const auto app = weak.lock())
                app->activity().revealPathsInFinder(paths, false);
        };
        batchRenameWindowController_ = std::make_unique<BatchRenameWindowController>(
            executeHandler(app_.lifetime()), std::move(reveal), app_.services().alerts);
        // Inside the block so that the window is handed over once, when it is made, and not on
        // each command.
        app_.services().fileManagerOwner->keepNaming(batchRenameWindowController_.get());
    }
    return *batchRenameWindowController_;
}

// A single rename and its undo go through the same handler as a batch, as a list of one, and so
// are recorded the same way.
SingleFileRenameWindowController& RenameFeature::singleFileRenameWindowController() {
    if (!singleFileRenameWindowController_)
        singleFileRenameWindowController_ =
            std::make_unique<SingleFileRenameWindowController>(executeHandler(app_.lifetime()));
    return *singleFileRenameWindowController_;
}

} // namespace veltrip
