/*
 * Compresses items into a zip and extracts zips into a folder. Both commands check their paths
 * first and then hand the slow work to a scheduled job, which writes a job record before it
 * creates anything, reports its outcome and reveals the results from the main thread. Extraction
 * takes two rounds: a scan lists the archive into the extract window, and the window's own
 * callback later starts the extract job. Because the disk can change between these stages, names
 * and paths are checked again at the later one.
 */
#include "Veltrip/Archives/ArchivesFeature.h"

#include "Veltrip/Activity/ActivityFeature.h"
#include "Veltrip/AppDelegate.h"
#include "Veltrip/Archives/ExtractWindowController.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"

#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Archives/ZipCompression.h"
#include "VeltripCore/Archives/ZipExtraction.h"
#include "VeltripCore/Archives/ZipTool.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/FileOps/JobRecordStore.h"
#include "VeltripCore/Foundation/LogFormat.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripCore/Shelf/Shelf.h"
#include "VeltripPlatform/FileSystem.h"

namespace veltrip {

namespace {

using FileOpExecutor::FileOpReport;

bool isFolder(const std::string& path) {
    return FileSystem::exists(path) && FileSystem::isDirectory(path);
}

// Something stands at the path and it is not a folder (a link to a folder counts as one).
bool isExistingNonFolder(const std::string& path) {
    return FileSystem::exists(path) && !FileSystem::isDirectory(path);
}

// The command's target when it is a folder, else the folder holding `item`.
std::string destinationFor(const VTCommand& command, const std::string& item) {
    if (command.targetPath) {
        std::string target = Favorites::normalizePath(*command.targetPath);
        if (isFolder(target))
            return target;
    }
    // A target that is missing or is not a folder is passed over without a word: for /docs/a.zip
    // with a target that is a plain file, the result is /docs.
    return ReferenceFormat::parent(item);
}

void log(const std::string& line) {
    VTLog::write(line);
}

} // namespace

ArchivesFeature::ArchivesFeature(AppDelegate& app) : app_(app) {}

ArchivesFeature::~ArchivesFeature() = default;

// Checks the selection, plans the archive's name and entries, and queues the job. Each early
// return leaves the disk untouched and logs its reason.
void ArchivesFeature::handleArchiveCompress(const VTCommand& command) {
    const auto paths = Shelf::normalize(command.paths);
    if (paths.empty()) {
        log("archiveCompress: no source paths, ignored");
        return;
    }
    const std::string destination = destinationFor(command, paths.front());
    // destinationFor returns the command's target only when it is a folder, so this mostly catches
    // a first item whose own parent folder is gone.
    if (!isFolder(destination)) {
        log("archiveCompress: destination " + destination + " is not a directory, ignored");
        return;
    }
    const auto plan = Archives::compressPlan(paths, destination, FileSystem::exists);
    const auto entries = ZipCompression::entryNames(plan);
    // Names are taken for items inside the plan's folder; if none of the selection lies there, no
    // job is started.
    if (entries.names.empty()) {
        log("archiveCompress: no items inside " + plan.destinationDir + ", nothing to compress");
        return;
    }
    // The job keeps its one report; what the archive cannot hold is said here, not dropped silently.
    if (!entries.leftOut.empty()) {
        log("archiveCompress: left out " + std::to_string(entries.leftOut.size()) + " item(s) not inside " +
            plan.destinationDir + ": " + LogFormat::list(entries.leftOut));
    }
    log("archiveCompress: " + plan.logLine() + " dir=" + plan.destinationDir);

    // The job receives copies of the plan and the names, since it can run well after this call has
    // returned. It reaches the app through `self`, not through a captured `this`.
    app_.scheduleFileJob([plan, names = entries.names](AppDelegate& self) {
        TransferJobSteps& steps = self.jobSteps();
        const auto token = steps.beginTransferProgress("compress");
        // An earlier job may have taken the planned archive name while this one waited, so the
        // name is worked out again against the disk as it is now. The items and folder are the
        // same, which is why the entry names from the first plan still fit.
        const auto fresh = Archives::compressPlan(plan.items, plan.destinationDir, FileSystem::exists);
        if (fresh.archiveName != plan.archiveName) {
            log("archiveCompress: name re-resolved " + plan.archiveName + " \u2192 " + fresh.archiveName +
                " (destination changed since the plan)");
        }
        // The archive is made in a hidden folder beside the items, which the record names.
        RecordedJob job(JobRecord::begun("compress", JobRecord::Check::none, fresh.destinationDir));
        job.record().addScratch(fresh.destinationDir, ZipCompression::workFolderPrefix);
        // Written before runZip, so the record already names the folder and prefix of the work
        // folder if the process stops halfway through.
        job.write();
        const auto report = self.archives().runZip(fresh, names, [token] { return token->cancelled(); });
        steps.finishTransferProgress();
        // The notice names the archive, which may have been numbered to keep a name already taken.
        const bool made = report.outcome == FileOpReport::Outcome::completed && report.destination;
        // The single report goes out whatever the outcome; the "saved as" note is added only when
        // an archive was made, e.g. "saved as Photos 2.zip" if that is the name the report
        // carries.
        steps.logReports(
            {report}, "compress", nullptr,
            made ? std::optional<std::string>("saved as " + ReferenceFormat::name(*report.destination))
                 : std::nullopt,
            false);
        if (report.outcome == FileOpReport::Outcome::completed && report.destination) {
            // Only the path is copied into the closure, and the app is passed in again on the main
            // thread, so nothing from the finished job is referred to.
            self.postToMain([archive = *report.destination](AppDelegate& app) {
                app.activity().revealPathsInFinder({archive}, true);
            });
        }
    });
}

FileOpReport ArchivesFeature::runZip(const Archives::CompressPlan& plan,
                                     const std::vector<std::string>& entryNames,
                                     const std::function<bool()>& shouldCancel) {
    return ZipCompression::run(plan, entryNames, shouldCancel, log);
}

// Works on the first path only; further paths in the command are ignored. The path must both count
// as an extractable zip and exist as something other than a folder, so a folder named x.zip is
// turned away.
void ArchivesFeature::handleArchiveExtract(const VTCommand& command) {
    if (command.paths.empty()) {
        log("archiveExtract: no archive path, ignored");
        return;
    }
    const std::string archive = Favorites::normalizePath(command.paths.front());
    if (!Archives::isExtractableZip({archive}) || !isExistingNonFolder(archive)) {
        log("archiveExtract: " + archive + " is not an existing .zip file, ignored");
        return;
    }
    const std::string destination = destinationFor(command, archive);
    if (!isFolder(destination)) {
        log("archiveExtract: destination " + destination + " is not a directory, ignored");
        return;
    }
    beginArchiveExtract(archive, destination);
}

// Opens the window in its listing state before the scan is queued, so the user sees it at once.
// The scan reads the entries away from the window and posts the result back, where it becomes a
// failure, an empty notice or the list of entries.
void ArchivesFeature::beginArchiveExtract(const std::string& archivePath, const std::string& destinationDir) {
    log("archiveExtract: listing " + archivePath + " \u2192 " + destinationDir);
    extractWindowController().showListing(archivePath, destinationDir);
    app_.scheduleScan([archivePath](AppDelegate& self) {
        auto result = self.archives().listZipEntries(archivePath);
        // The closure is mutable because the entries are moved out of the captured result into the
        // window; a const closure would copy them.
        self.postToMain([result = std::move(result)](AppDelegate& app) mutable {
            auto& window = app.archives().extractWindowController();
            switch (result.kind) {
            case Archives::ZipListResult::Kind::failed:
                window.presentFailure(result.message);
                break;
            case Archives::ZipListResult::Kind::empty:
                window.presentEmpty();
                break;
            case Archives::ZipListResult::Kind::entries:
                log("archiveExtract: listed " + std::to_string(result.entries.size()) + " entry(s)");
                // The existence check is passed along so that the window can find out which
                // entries are already on the disk.
                window.setEntries(std::move(result.entries), FileSystem::exists);
                break;
            }
        });
    });
}

Archives::ZipListResult ArchivesFeature::listZipEntries(const std::string& archivePath) {
    return ZipTool::listEntries(archivePath, log);
}

// Makes the window on first use and returns the same one from then on, so showListing and the
// later results reach one window. Its callbacks hold the app weakly, so the window does not keep
// the app alive.
ExtractWindowController& ArchivesFeature::extractWindowController() {
    if (!extractWindowController_) {
        auto weak = app_.lifetime();
        extractWindowController_ = std::make_unique<ExtractWindowController>(
            [weak](const std::vector<std::string>& paths) {
                if (auto self = weak.lock())
                    self->activity().revealPathsInFinder(paths, true);
            },
            [weak](const std::string& archive, const std::string& destination,
                   const std::vector<Archives::ZipEntry>& entries, Archives::ExtractPolicy policy,
                   const std::set<std::string>& confirmed) {
                auto self = weak.lock();
                // Gives false when the app is gone, the same answer as for a request that was
                // turned down.
                return self && self->archives().handleArchiveExtractExecute(archive, destination, entries,
                                                                            policy, confirmed);
            },
            app_.services().alerts);
    }
    return *extractWindowController_;
}

// Called from the extract window once the user has chosen the entries and policy. True means that
// the job was queued, not that anything was extracted; false means that nothing was started.
bool ArchivesFeature::handleArchiveExtractExecute(const std::string& archivePath,
                                                  const std::string& destinationDir,
                                                  const std::vector<Archives::ZipEntry>& entries,
                                                  Archives::ExtractPolicy policy,
                                                  const std::set<std::string>& confirmedReplacements) {
    // The window can stay open for long after the listing, so the archive and the destination are
    // checked again before a job is queued.
    if (!Archives::isExtractableZip({archivePath}) || !isExistingNonFolder(archivePath) ||
        !isFolder(destinationDir)) {
        log("archiveExtract execute: archive/destination no longer valid, ignored");
        return false;
    }
    log("archiveExtract execute: " + archivePath + " \u2192 " + destinationDir +
        " policy=" + std::string(toString(policy)) + " entries=" + std::to_string(entries.size()));
    // Captures by value: the arguments are references that may end with this call, while the job
    // runs later.
    app_.scheduleFileJob([=](AppDelegate& self) {
        TransferJobSteps& steps = self.jobSteps();
        const auto token = steps.beginTransferProgress("extract");
        // The archive is unpacked in a hidden folder inside the destination, which the record names.
        RecordedJob job(JobRecord::begun("extract", JobRecord::Check::none, destinationDir));
        job.record().addScratch(destinationDir, ZipExtraction::temporaryFolderPrefix);
        // Saved before unpacking starts, for the same reason as in the compress job: the record
        // has to exist before the hidden folder does.
        job.write();
        const auto result = self.archives().runExtract(
            archivePath, destinationDir, entries, policy, confirmedReplacements,
            [token] { return token->cancelled(); }, steps.progressHandler("extract"));
        steps.finishTransferProgress();
        // An item unzip named otherwise than the archive lists is said in the notice.
        steps.logReports(result.reports, "extract", nullptr, result.note, false);
        std::vector<std::string> extracted;
        // Reveals what really arrived: failed, cancelled or skipped items are left out, and with
        // none completed the file manager is not called on.
        for (const auto& report : result.reports) {
            if (report.outcome == FileOpReport::Outcome::completed && report.destination)
                extracted.push_back(*report.destination);
        }
        if (!extracted.empty()) {
            self.postToMain(
                [extracted](AppDelegate& app) { app.activity().revealPathsInFinder(extracted, true); });
        }
    });
    return true;
}

ZipExtraction::Result
ArchivesFeature::runExtract(const std::string& archivePath, const std::string& destinationDir,
                            const std::vector<Archives::ZipEntry>& entries, Archives::ExtractPolicy policy,
                            const std::set<std::string>& confirmedReplacements,
                            const std::function<bool()>& shouldCancel,
                            const std::function<void(const FileOpExecutor::Progress&)>& progress) {
    ZipExtraction::Hooks hooks;
    hooks.shouldCancel = shouldCancel;
    hooks.progress = progress;
    hooks.log = log;
    // For collisions that come up during the job, when the replacements confirmed in the window no
    // longer cover them.
    hooks.askLateCollisions = [this, destinationDir](const std::vector<std::string>& destinations) {
        const auto choices =
            app_.jobSteps().promptConflict(destinations, destinationDir, FileOpKind::copy, "Extract");
        // An empty optional stands for no decision, given both when the prompt returns nothing and
        // when it returns no choices. Without this check, begin() on an empty set of choices would
        // be dereferenced below.
        if (!choices || choices->empty())
            return std::optional<ConflictResolution>();
        // One resolution answers for the whole list of destinations: the value of the first choice
        // the prompt returned.
        return std::optional<ConflictResolution>(choices->begin()->second);
    };
    return ZipExtraction::run({archivePath, destinationDir, entries, policy, confirmedReplacements}, hooks);
}

} // namespace veltrip
