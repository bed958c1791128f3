/*
 * Turns a tidy command into a plan shown in a window, and a confirmed choice into a queued move
 * job. handleTidyFolder only reads the folder and opens the window; the window calls back into
 * executeTidy, which schedules the job. The job writes its record first, lets TidyExecution do the
 * moves with the shared job steps for conflicts, cancelling and progress, and then builds the
 * history entry and the undo action from the reports.
 */
#include "Veltrip/Tidy/TidyFeature.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"
#include "Veltrip/Tidy/TidyWindowController.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripCore/Foundation/Uuid.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripCore/SmartSelect/SmartSelectListing.h"
#include "VeltripCore/Tidy/TidyExecution.h"
#include "VeltripCore/Tidy/TidySort.h"
#include "VeltripPlatform/FileSystem.h"

#include <fmt/format.h>

#include <unordered_map>

namespace veltrip {

namespace {

constexpr auto tidyKind = "tidy";

} // namespace

TidyFeature::TidyFeature(AppDelegate& app) : app_(app) {}

// Defined here because the header only forward-declares TidyWindowController, and the unique_ptr
// needs the complete type to delete it.
TidyFeature::~TidyFeature() = default;

void TidyFeature::handleTidyFolder(const VTCommand& command) {
    if (!command.targetPath) {
        VTLog::write("tidyFolder: no target folder, ignored");
        return;
    }
    // Normalized before the check, so that the listing, the log and the window all work with the
    // same spelling of the path.
    const std::string folder = Favorites::normalizePath(*command.targetPath);
    if (!FileSystem::isDirectory(folder)) {
        VTLog::write("tidyFolder: " + folder + " is not an existing directory, ignored");
        return;
    }
    const auto children = SmartSelectListing::immediateChildren(folder);
    std::vector<SmartSelect::Source> sources;
    sources.reserve(children.size());
    for (const auto& path : children)
        sources.push_back(SmartSelectListing::facts(path));
    const TidySort::Plan plan = TidySort::plan(sources);
    VTLog::write(fmt::format("tidyFolder: {} movable={} buckets={} skipped={}", folder, plan.movableCount,
                             plan.buckets.size(), plan.skippedCount));
    tidyWindowController().show(folder, plan);
}

TidyWindowController& TidyFeature::tidyWindowController() {
    if (!tidyWindowController_) {
        // The window keeps this callback for as long as it lives. A strong pointer in it would
        // keep the app object alive too; with the weak one a late click gets false and the window
        // stays open.
        std::weak_ptr<AppDelegate> weak = app_.lifetime();
        tidyWindowController_ = std::make_unique<TidyWindowController>(
            [weak](const std::string& folder, const std::vector<TidySort::Bucket>& buckets) {
                auto self = weak.lock();
                return self ? self->tidy().executeTidy(folder, buckets) : false;
            });
    }
    return *tidyWindowController_;
}

bool TidyFeature::executeTidy(const std::string& folder, const std::vector<TidySort::Bucket>& buckets) {
    // Checked again here because the window may have stood open for a while since the plan was
    // made, and the folder can be gone by now.
    if (buckets.empty() || !FileSystem::isDirectory(folder)) {
        VTLog::write("tidy: no buckets or missing folder, ignored");
        return false;
    }
    app_.scheduleFileJob([folder, buckets](AppDelegate& self) {
        VTLog::write(fmt::format("tidy: {} buckets={}", folder, buckets.size()));
        TransferJobSteps& steps = self.jobSteps();
        const auto token = steps.beginTransferProgress(tidyKind);
        const Date startedAt = Date::now();
        // Every file, with the place in its bucket folder it takes when nothing stands there, and the
        // bucket folders still to be made are on the record before the first folder is made. A
        // bucket's plan is written again before its files move only where it differs (a name taken,
        // a skip): one record write for a tidy without conflicts, not one of every item per bucket.
        RecordedJob job(JobRecord::begun(tidyKind, JobRecord::Check::move, folder, startedAt));
        job.record().addScratch(folder, FileSystem::movedPrefix);
        for (const auto& bucket : buckets) {
            const std::string bucketFolder = FileOp::target(folder, bucket.folderName);
            // Only folders missing at this moment are listed as created, so one that stood there
            // before the tidy is not taken for the job's own.
            if (!FileSystem::exists(bucketFolder))
                job.record().createdFolders.push_back(bucketFolder);
            job.record().addScratch(bucketFolder, FileSystem::copyPrefix);
            for (const auto& path : bucket.paths)
                job.record().items.push_back({path, FileOp::target(bucketFolder, ReferenceFormat::name(path)),
                                              std::nullopt, std::nullopt});
        }
        job.write();
        // One set of answers for the whole job, whichever bucket asked.
        TransferJobSteps::ConflictChoices choices;
        auto tidied = TidyExecution::run(
            folder, buckets,
            [&steps, &choices](const std::string& bucketFolder) {
                return steps.conflictResolver(bucketFolder, FileOpKind::move, choices);
            },
            self.services().fileOps, [token] { return token->cancelled(); }, steps.progressHandler(tidyKind),
            TransferJobSteps::recordingPlan(job, FileOpKind::move));
        steps.finishTransferProgress();
        TransferJobSteps::SharedEntry entry;
        if (!tidied.reports.empty()) {
            // Reads the reports, so it has to come before logReports below, which moves them away.
            auto made = ActivityHistory::makeEntry(FileOpKind::move, folder, startedAt, Date::now(),
                                                   tidied.reports, choices, job.id());
            // Its undo takes back what the tidy added: the bucket folders and the links' new targets.
            made.createdFolders = std::move(tidied.createdFolders);
            made.keepsLinkTargets = true;
            // Keyed by the link's path, which is matched against the item's destination, so it is
            // the place after the move that counts. Items without a destination, and those that
            // are no repointed link, keep their linkText untouched.
            std::unordered_map<std::string, std::string> linkTexts;
            for (auto& link : tidied.repointedLinks)
                linkTexts.emplace(std::move(link.link), std::move(link.before));
            for (auto& item : made.items) {
                if (const auto found = item.destination ? linkTexts.find(*item.destination) : linkTexts.end();
                    found != linkTexts.end())
                    item.linkText = found->second;
            }
            entry = steps.recordEntry(std::move(made));
        }
        // Without reports the entry is still the default one, and the undo action is made from
        // that.
        steps.logReports(std::move(tidied.reports), tidyKind, steps.hudUndoAction(std::move(entry)),
                         std::nullopt, false);
    });
    // True means queued, not finished: failures during the moves show up in the reports only.
    return true;
}

} // namespace veltrip
