#include "Veltrip/Activity/ActivityFeature.h"

#include "Veltrip/Activity/ActivityHistoryWindowController.h"
#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/FileJobsFeature.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"
#include "Veltrip/Trash/TrashFeature.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/FileOps/RevealTargets.h"
#include "VeltripCore/History/UndoExecutor.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripPlatform/FileSystem.h"

#include <QWidget>

#include <fmt/format.h>

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace veltrip {

namespace {

// The kind word whose notice names the job an undo undid.
std::string undoNoticeKind(ActivityHistory::OperationKind kind) {
    switch (kind) {
    case ActivityHistory::OperationKind::move:
        return "undoMove";
    case ActivityHistory::OperationKind::copy:
        return "undoCopy";
    case ActivityHistory::OperationKind::trash:
        break;
    }
    return "undoTrash";
}

} // namespace

ActivityFeature::ActivityFeature(AppDelegate& app)
    : app_(app), activityHistoryStore_(ActivityHistoryStore::defaultPath()) {}

ActivityFeature::~ActivityFeature() = default;

ActivityHistoryWindowController& ActivityFeature::activityHistoryWindowController() {
    if (!activityHistoryWindowController_) {
        const auto weak = app_.lifetime();
        activityHistoryWindowController_ = std::make_unique<ActivityHistoryWindowController>(
            [weak] {
                auto self = weak.lock();
                return self ? self->activity().activityHistoryStore().list()
                            : ActivityHistoryStore::Listing{};
            },
            [weak](const ActivityHistoryStore::Listed& listed) {
                auto self = weak.lock();
                return self ? self->activity().activityHistoryStore().entry(listed) : nullptr;
            },
            [weak](const std::vector<std::string>& paths) {
                if (auto self = weak.lock())
                    self->activity().revealPathsInFinder(paths, true);
            },
            [weak](const ActivityHistory::Entry& entry) {
                if (auto self = weak.lock())
                    self->activity().retryActivity(entry);
            },
            [weak](const ActivityHistory::Entry& entry) {
                if (auto self = weak.lock())
                    self->activity().undoActivity(entry);
            },
            app_.services().pasteboard, app_.services().fileOps.exists);
        app_.services().fileManagerOwner->keepNaming(activityHistoryWindowController_.get());
    }
    return *activityHistoryWindowController_;
}

void ActivityFeature::showActivityHistory() {
    auto& controller = activityHistoryWindowController();
    controller.showWindow();
    controller.window()->activateWindow();
}

// Undo records no history of its own and offers no Undo of the undo; it marks the entry it undid.
void ActivityFeature::undoActivity(const ActivityHistory::Entry& entry) {
    const auto plan = ActivityHistory::conservativeUndoPlan(entry, app_.services().fileOps.exists);
    if (plan.empty()) {
        activityHistoryWindowController().reload("No conservative undo is currently available.");
        return;
    }
    VTLog::write(fmt::format("activity: undo {} item(s) for {}", plan.size(), entry.id));

    app_.scheduleFileJob([plan, entry](AppDelegate& self) {
        TransferJobSteps& steps = self.jobSteps();
        const auto token = steps.beginTransferProgress("undo");
        // An undo records no history, but its moves across volumes fill copies and empty originals
        // under temporary names, which the record names.
        RecordedJob job(JobRecord::begun("undo", JobRecord::Check::none, entry.destination));
        for (const auto& step : plan) {
            // What it moves where: the folders its temporary names may stand in.
            job.record().items.push_back({step.source, step.destination, std::nullopt, std::nullopt});
            if (!step.destination)
                continue;
            job.record().addScratch(ReferenceFormat::parent(*step.destination), FileSystem::copyPrefix);
            job.record().addScratch(ReferenceFormat::parent(step.source), FileSystem::movedPrefix);
        }
        job.write();
        const auto reports = UndoExecutor::run(
            plan, self.services().fileOps, [token] { return token->cancelled(); },
            steps.progressHandler("undo"));
        UndoExecutor::afterSteps(entry, reports);
        self.activity().recordUndoCutShort(entry, plan, reports);
        steps.finishTransferProgress();
        // The history keeps the job, marked, so its list says it was undone.
        const bool putBack =
            std::any_of(reports.begin(), reports.end(), [](const FileOpExecutor::FileOpReport& report) {
                return report.outcome == FileOpExecutor::FileOpReport::Outcome::completed;
            });
        if (putBack && !self.activity().activityHistoryStore().markUndone(entry.id, Date::now()))
            VTLog::write("activity: " + entry.id + " could not be marked undone in the history");
        // The notice names what was undone; the log keeps the one kind word of every undo.
        steps.logReports(reports, "undo", nullptr, std::nullopt, false, undoNoticeKind(entry.kind));
        self.postToMain([count = reports.size()](AppDelegate& owner) {
            owner.activity().activityHistoryWindowController().reload(
                fmt::format("Undo attempted for {} item(s).", count));
        });
    });
}

// An undo that ran whole leaves its entry as it is: it says what the job did, and offers no Undo any
// more. One cut short (its Cancel, a quit) leaves the items it took back as not done, so that the entry
// reads what still stands, Undo offers the rest and Retry what was taken back.
void ActivityFeature::recordUndoCutShort(const ActivityHistory::Entry& entry,
                                         const std::vector<ActivityHistory::UndoStep>& plan,
                                         const std::vector<FileOpExecutor::FileOpReport>& reports) {
    using Outcome = FileOpExecutor::FileOpReport::Outcome;
    const auto isCancelled = [](const auto& report) { return report.outcome == Outcome::cancelled; };
    if (std::none_of(reports.begin(), reports.end(), isCancelled))
        return;
    std::unordered_set<std::string_view> undone;
    for (std::size_t index = 0; index < reports.size() && index < plan.size(); ++index) {
        if (reports[index].outcome == Outcome::completed)
            undone.insert(plan[index].source);
    }
    if (undone.empty())
        return;
    auto changed = entry;
    for (auto& item : changed.items) {
        if (item.outcome == Outcome::completed && item.destination && undone.contains(*item.destination))
            item.outcome = Outcome::cancelled;
    }
    const auto recorded = activityHistoryStore_.record(changed);
    VTLog::write(recorded.failure ? fmt::format("activity: could not record the undo cut short of {} ({})",
                                                entry.id, *recorded.failure)
                                  : fmt::format("activity: undo cut short, {} item(s) of {} taken back: {}",
                                                undone.size(), entry.id, changed.resultLine()));
}

void ActivityFeature::retryActivity(const ActivityHistory::Entry& entry) {
    const auto sources = ActivityHistory::retryableSources(entry);
    if (sources.empty()) {
        activityHistoryWindowController().reload("No failed or skipped items are retryable.");
        return;
    }
    VTLog::write(fmt::format("activity: retry {} {} item(s) dest={}", toString(entry.kind), sources.size(),
                             entry.destination));
    switch (entry.kind) {
    case ActivityHistory::OperationKind::trash:
        app_.trash().moveToTrash(sources);
        break;
    case ActivityHistory::OperationKind::copy:
        app_.fileJobs().moveOrCopy(FileOpKind::copy, sources, entry.destination);
        break;
    case ActivityHistory::OperationKind::move:
        app_.fileJobs().moveOrCopy(FileOpKind::move, sources, entry.destination);
        break;
    }
}

void ActivityFeature::revealPathsInFinder(const std::vector<std::string>& paths, bool reportEmptyToHistory) {
    const auto targets = RevealTargets::resolve(paths, app_.services().fileOps.exists);
    if (!targets.empty()) {
        app_.services().workspace.activateFileViewerSelecting(targets);
        return;
    }
    if (reportEmptyToHistory)
        activityHistoryWindowController().reload("No revealable paths are currently available.");
}

} // namespace veltrip
