/*
 * Runs an undo plan step by step through the caller's `FileOps`, then tidies up after the whole
 * job. `run` passes each step to `performStep`, which checks the paths just before acting and
 * returns exactly one report; a failed step does not stop the later ones. `afterSteps` needs those
 * reports, because only moves that completed may have their links adjusted, and it removes folders
 * last, when the moves have had their chance to empty them.
 */
#include "VeltripCore/History/UndoExecutor.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/FileOps/LinkTargets.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <unordered_map>

namespace veltrip::UndoExecutor {

namespace {

using FileOpExecutor::FileOpReport;
using FileOpExecutor::Progress;

// `next` is the step about to run. Once it equals the plan's size, as in the last running snapshot
// and the finished one, the current paths stay empty.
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

std::vector<FileOpReport> run(const std::vector<ActivityHistory::UndoStep>& plan,
                              const FileOpExecutor::FileOps& ops,
                              const FileOpExecutor::ShouldCancel& shouldCancel,
                              const FileOpExecutor::ProgressListener& progress) {
    // The listener is optional, so an empty one is skipped here rather than at each call.
    const auto report = [&](const Progress& snapshot) {
        if (progress)
            progress(snapshot);
    };
    report(undoProgress(Progress::Phase::running, 0, plan, 0));
    std::vector<FileOpReport> reports;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        // Asked only between steps, so a step that has begun is always carried through.
        if (shouldCancel()) {
            // One report exists per finished step, so `reports.size()` equals `i` here and the
            // fill starts at the step not yet run. Cancelling before the third of five steps adds
            // reports for steps 2, 3 and 4, counted from zero.
            for (std::size_t rest = reports.size(); rest < plan.size(); ++rest)
                reports.push_back({plan[rest].source, plan[rest].destination,
                                   FileOpReport::Outcome::cancelled, std::nullopt});
            break;
        }
        reports.push_back(performStep(plan[i], ops));
        // The running count is of steps dealt with, failed ones included.
        report(undoProgress(Progress::Phase::running, int(reports.size()), plan, i + 1));
    }
    // The finished snapshot counts successes only, so its number can be lower than the last
    // running one: three steps with one failure run up to 3 and finish with 2.
    const auto completed = std::count_if(reports.begin(), reports.end(), [](const FileOpReport& each) {
        return each.outcome == FileOpReport::Outcome::completed;
    });
    report(undoProgress(Progress::Phase::finished, int(completed), plan, plan.size()));
    return reports;
}

FileOpReport performStep(const ActivityHistory::UndoStep& step, const FileOpExecutor::FileOps& ops) {
    switch (step.action) {
    case ActivityHistory::UndoAction::trashCreatedCopy: {
        // A copy that is already gone gets its own outcome, `missingSource`, whereas a missing
        // source in the two moving actions below counts as a failure. These reports carry no
        // destination, which also keeps them out of the moves that `afterSteps` collects.
        if (!ops.exists(step.source))
            return {step.source, std::nullopt, FileOpReport::Outcome::missingSource, std::nullopt};
        if (auto failure = ops.trash(step.source))
            return {step.source, std::nullopt, FileOpReport::Outcome::failed, failure};
        return {step.source, std::nullopt, FileOpReport::Outcome::completed, std::nullopt};
    }
    case ActivityHistory::UndoAction::moveBack:
    case ActivityHistory::UndoAction::restoreFromTrash: {
        if (!step.destination)
            return {step.source, std::nullopt, FileOpReport::Outcome::failed, "Missing undo destination"};
        // Both ends must fit: the item still where the job left it, and nothing standing at its
        // old place, which a move could otherwise replace or collide with.
        if (!ops.exists(step.source) || ops.exists(*step.destination))
            return {step.source, step.destination, FileOpReport::Outcome::failed,
                    "Undo path is no longer safe"};
        // `restoreFromTrash` is an optional operation; where the caller supplies none, the item
        // comes back by a plain move.
        const bool fromTrash =
            step.action == ActivityHistory::UndoAction::restoreFromTrash && ops.restoreFromTrash;
        if (auto failure = fromTrash ? ops.restoreFromTrash(step.source, *step.destination)
                                     : ops.move(step.source, *step.destination))
            return {step.source, step.destination, FileOpReport::Outcome::failed, failure};
        return {step.source, step.destination, FileOpReport::Outcome::completed, std::nullopt};
    }
    }
    // Reached only when the action holds a value outside the enum's handled cases.
    return {step.source, step.destination, FileOpReport::Outcome::failed, "Unknown undo step"};
}

void afterSteps(const ActivityHistory::Entry& entry, const std::vector<FileOpReport>& reports) {
    if (entry.keepsLinkTargets) {
        std::vector<LinkTargets::Move> moves;
        for (const auto& report : reports) {
            if (report.outcome == FileOpReport::Outcome::completed && report.destination)
                moves.push_back({report.source, *report.destination});
        }
        // A link moved back to where it stood takes back the very text it held there.
        std::unordered_map<std::string, std::string> earlier;
        // Keyed by the place the link had before the job. `emplace` keeps the first text if two
        // items name the same source.
        for (const auto& item : entry.items) {
            if (item.linkText)
                earlier.emplace(item.source, *item.linkText);
        }
        // An empty answer means no earlier text was recorded for that link.
        LinkTargets::keepAfterMoves(moves, "activity", [&earlier](const std::string& link) {
            const auto found = earlier.find(link);
            return found == earlier.end() ? std::nullopt : std::optional<std::string>(found->second);
        });
    }
    // rmdir removes nothing but an empty folder, and never what a link leads to.
    for (const auto& folder : entry.createdFolders) {
        // A folder already gone or still holding something is an expected result and is not
        // logged. Folders are tried in list order, so a parent can go only if the created folders
        // inside it come earlier in the list.
        if (::rmdir(folder.c_str()) == 0)
            VTLog::write("activity: removed the empty folder " + folder);
        else if (errno != ENOENT && errno != ENOTEMPTY && errno != EEXIST)
            VTLog::write("activity: left the folder " + folder + " (" + std::strerror(errno) + ")");
    }
}

} // namespace veltrip::UndoExecutor
