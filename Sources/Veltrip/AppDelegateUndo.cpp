/*
 * Reverts a recorded activity, by trashing copies it made or moving items back. undoActivity asks
 * for a plan, then runs its steps in order on the file job queue, collecting one report per step.
 * performUndoStep checks the disk again for each step, since time passes between planning and
 * running. The history window is reloaded through the main queue once the reports are logged.
 */
#include "Veltrip/AppDelegate.h"

#include "VeltripCore/Channel/VTLog.h"

#include <fmt/format.h>

#include <algorithm>

namespace veltrip {

namespace {

using FileOpExecutor::FileOpReport;
using FileOpExecutor::Progress;

// Describes the plan's state for the progress display, with `next` as the index of the item to
// show. An index equal to the plan's size names no item, which is how the last running update and
// the finished one are sent.
Progress undoProgress(Progress::Phase phase, int completed,
                      const std::vector<ActivityHistory::UndoStep>& plan, std::size_t next) {
    Progress progress{phase,        completed,    int(plan.size()), std::nullopt,
                      std::nullopt, std::nullopt, std::nullopt};
    if (next < plan.size()) {
        progress.currentSource = plan[next].source;
        progress.currentDestination = plan[next].destination;
    }
    return progress;
}

} // namespace

void AppDelegate::undoActivity(const ActivityHistory::Entry& entry) {
    const auto plan = ActivityHistory::conservativeUndoPlan(entry, services_.fileOps.exists);
    if (plan.empty()) {
        activityHistoryWindowController().reload("No conservative undo is currently available.");
        return;
    }
    VTLog::write(fmt::format("activity: undo {} item(s) for {}", plan.size(), entry.id));

    std::weak_ptr<AppDelegate> weak = lifetime_;
    fileOpQueue_.async([weak, plan] {
        auto self = weak.lock();
        if (!self)
            return;
        const auto token = self->beginTransferProgress("undo");
        const auto progress = self->progressHandler("undo");
        progress(undoProgress(Progress::Phase::running, 0, plan, 0));

        std::vector<FileOpReport> reports;
        for (std::size_t i = 0; i < plan.size(); ++i) {
            // Cancellation is looked at between steps, so a step once begun runs to its end. The
            // steps left over still get a report: with five steps and a cancel seen at i = 2, two
            // reports exist and steps 2, 3 and 4 are added as cancelled.
            if (token->cancelled()) {
                for (std::size_t rest = reports.size(); rest < plan.size(); ++rest)
                    reports.push_back({plan[rest].source, plan[rest].destination,
                                       FileOpReport::Outcome::cancelled, std::nullopt});
                break;
            }
            reports.push_back(self->performUndoStep(plan[i]));
            // Counts steps tried, whatever their outcome, while the finished update below counts
            // completed ones: three steps with one failure run up to 3 and finish with 2.
            progress(undoProgress(Progress::Phase::running, int(reports.size()), plan, i + 1));
        }
        const auto completed = std::count_if(reports.begin(), reports.end(), [](const FileOpReport& report) {
            return report.outcome == FileOpReport::Outcome::completed;
        });
        progress(undoProgress(Progress::Phase::finished, int(completed), plan, plan.size()));
        self->finishTransferProgress();
        self->logReports(reports, "undo", nullptr, std::nullopt, false);
        // The window is touched on the main queue, and the delegate is looked up again there, as
        // it may be gone by the time this runs.
        self->mainQueue_.async([weak, count = reports.size()] {
            if (auto owner = weak.lock())
                owner->activityHistoryWindowController().reload(
                    fmt::format("Undo attempted for {} item(s).", count));
        });
    });
}

// Does one step and turns each result into a report, so one failed step does not stop those after
// it. The file operations return an error text on failure and nothing on success.
FileOpReport AppDelegate::performUndoStep(const ActivityHistory::UndoStep& step) {
    const auto& ops = services_.fileOps;
    switch (step.action) {
    case ActivityHistory::UndoAction::trashCreatedCopy: {
        if (!ops.exists(step.source))
            return {step.source, std::nullopt, FileOpReport::Outcome::missingSource, std::nullopt};
        if (auto failure = ops.trash(step.source))
            return {step.source, std::nullopt, FileOpReport::Outcome::failed, failure};
        return {step.source, std::nullopt, FileOpReport::Outcome::completed, std::nullopt};
    }
    case ActivityHistory::UndoAction::moveBack: {
        if (!step.destination)
            return {step.source, std::nullopt, FileOpReport::Outcome::failed, "Missing undo destination"};
        // Checked again now: the disk may have changed since the plan was made.
        if (!ops.exists(step.source) || ops.exists(*step.destination))
            return {step.source, step.destination, FileOpReport::Outcome::failed,
                    "Undo path is no longer safe"};
        // Reached only when the source exists and the destination was free a moment ago, so an
        // item that has since taken the old place is reported as a failure rather than moved onto.
        if (auto failure = ops.move(step.source, *step.destination))
            return {step.source, step.destination, FileOpReport::Outcome::failed, failure};
        return {step.source, step.destination, FileOpReport::Outcome::completed, std::nullopt};
    }
    }
    // Reached only for an action value outside the enum; it becomes a failed report like the
    // others.
    return {step.source, step.destination, FileOpReport::Outcome::failed, "Unknown undo step"};
}

} // namespace veltrip
