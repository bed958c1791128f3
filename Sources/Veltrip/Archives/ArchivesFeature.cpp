#include "Veltrip/Archives/ArchivesFeature.h"

#include "Veltrip/Activity/ActivityFeature.h"
#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"

#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Archives/ZipCompression.h"
#include "VeltripCore/Archives/ZipExtraction.h"
#include "VeltripCore/Archives/ZipTool.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Destinations/Favorites.h"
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

void log(const std::string& line) {
    VTLog::write(line);
}

} // namespace

ArchivesFeature::ArchivesFeature(AppDelegate& app) : app_(app) {}

ArchivesFeature::~ArchivesFeature() = default;

void ArchivesFeature::handleArchiveCompress(const VTCommand& command) {
    const auto paths = Shelf::normalize(command.paths);
    if (paths.empty()) {
        log("archiveCompress: no source paths, ignored");
        return;
    }
    std::string destination;
    if (command.targetPath) {
        const std::string target = Favorites::normalizePath(*command.targetPath);
        if (isFolder(target))
            destination = target;
    }
    if (destination.empty())
        destination = ReferenceFormat::parent(paths.front());
    if (!isFolder(destination)) {
        log("archiveCompress: destination " + destination + " is not a directory, ignored");
        return;
    }
    const auto plan = Archives::compressPlan(paths, destination, FileSystem::exists);
    const auto entries = ZipCompression::entryNames(plan);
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

    app_.scheduleFileJob([plan, names = entries.names](AppDelegate& self) {
        TransferJobSteps& steps = self.jobSteps();
        const auto token = steps.beginTransferProgress("compress");
        const auto fresh = Archives::compressPlan(plan.items, plan.destinationDir, FileSystem::exists);
        if (fresh.archiveName != plan.archiveName) {
            log("archiveCompress: name re-resolved " + plan.archiveName + " \u2192 " + fresh.archiveName +
                " (destination changed since the plan)");
        }
        const auto report = self.archives().runZip(fresh, names, [token] { return token->cancelled(); });
        steps.finishTransferProgress();
        steps.logReports({report}, "compress", nullptr, std::nullopt, false);
        if (report.outcome == FileOpReport::Outcome::completed && report.destination) {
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

void ArchivesFeature::handleArchiveExtract(const VTCommand& command) {
    AppDelegate::logUnhandledVerb(command.verb);
}

} // namespace veltrip
