/*
 * Shows the history of past transfers and carries out what its window asks for: loading entries,
 * revealing files, retrying and undoing. The window's controller is built on first use and then
 * kept, and it calls back through weak pointers, so a late click after the delegate is gone does
 * nothing. A retry becomes a new command for handleFileOp and runs as an ordinary file job.
 */
#include "Veltrip/AppDelegate.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/FileOps/RevealTargets.h"
#include "VeltripCore/Foundation/Uuid.h"

#include <QWidget>

#include <fmt/format.h>

namespace veltrip {

ActivityHistoryWindowController& AppDelegate::activityHistoryWindowController() {
    if (!activityHistoryWindowController_) {
        std::weak_ptr<AppDelegate> weak = lifetime_;
        activityHistoryWindowController_ = std::make_unique<ActivityHistoryWindowController>(
            [weak] {
                auto self = weak.lock();
                // Without a delegate the window gets an empty list.
                return self ? self->activityHistoryStore_.load() : std::vector<ActivityHistory::Entry>{};
            },
            [weak](const std::vector<std::string>& paths) {
                // Passes true because the request came from the history window, which can then
                // show that nothing was found.
                if (auto self = weak.lock())
                    self->revealPathsInFinder(paths, true);
            },
            [weak](const ActivityHistory::Entry& entry) {
                if (auto self = weak.lock())
                    self->retryActivity(entry);
            },
            [weak](const ActivityHistory::Entry& entry) {
                if (auto self = weak.lock())
                    self->undoActivity(entry);
            },
            services_.pasteboard, services_.fileOps.exists);
    }
    return *activityHistoryWindowController_;
}

void AppDelegate::showActivityHistory() {
    auto& controller = activityHistoryWindowController();
    controller.showWindow();
    controller.window()->activateWindow();
}

void AppDelegate::retryActivity(const ActivityHistory::Entry& entry) {
    const auto sources = ActivityHistory::retryableSources(entry);
    if (sources.empty()) {
        activityHistoryWindowController().reload("No failed or skipped items are retryable.");
        return;
    }
    const bool copy = entry.kind == ActivityHistory::OperationKind::copy;
    VTLog::write(fmt::format("activity: retry {} {} item(s) dest={}", copy ? "copy" : "move", sources.size(),
                             entry.destination));
    // The entry's destination fills the target path, so no folder is asked for. A fresh id and
    // time make it a command of its own. For a copy with two retryable sources, those two paths go
    // out as copyToFavorite.
    handleFileOp(VTCommand(copy ? VTCommand::Verb::copyToFavorite : VTCommand::Verb::moveToFavorite, sources,
                           entry.destination, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           Uuid::make(), Date::now()),
                 copy ? FileOpKind::copy : FileOpKind::move);
}

void AppDelegate::revealPathsInFinder(const std::vector<std::string>& paths, bool reportEmptyToHistory) {
    const auto targets = RevealTargets::resolve(paths, services_.fileOps.exists);
    if (!targets.empty()) {
        services_.workspace.activateFileViewerSelecting(targets);
        return;
    }
    // Other callers pass false, so that a failed reveal does not touch the history window.
    if (reportEmptyToHistory)
        activityHistoryWindowController().reload("No revealable paths are currently available.");
}

} // namespace veltrip
