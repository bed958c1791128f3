/*
 * Turns a request to move or copy items into a folder into a scheduled file job. Requests and
 * gathering both go through moveOrCopyHere, which settles the sources, checks the destination and
 * reports a refusal; what passes is scheduled and run by runCurrentFolderJob. After a move, the
 * completed sources are posted back to be taken off the Shelf. Gathering first creates a folder
 * under a free name, then moves its sources there by the same path.
 */
#include "Veltrip/CurrentFolder/CurrentFolderFeature.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/FileJobsFeature.h"
#include "Veltrip/FileJobs/TransferJobSteps.h"
#include "Veltrip/Shelf/ShelfFeature.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/FileOps/NewFolder.h"
#include "VeltripCore/Foundation/ChildPath.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripPlatform/FileSystem.h"

#include <fmt/format.h>

namespace veltrip {

namespace {

using FileOpExecutor::FileOpReport;

// Gives each source the same error, so a refusal made before a job exists reaches logReports as
// one failed report per source.
std::vector<FileOpReport> allFailed(const std::vector<std::string>& sources, const std::string& error) {
    std::vector<FileOpReport> reports;
    for (const auto& source : sources)
        reports.push_back({source, std::nullopt, FileOpReport::Outcome::failed, error});
    return reports;
}

// The folder's own path with the name appended, whatever trailing slashes the folder came with.
std::string childOfFolder(const std::string& folder, const std::string& name) {
    return childPath(ReferenceFormat::stripTrailingSlashes(folder), name);
}

} // namespace

void CurrentFolderFeature::handleCurrentFinderFolderFileOp(const VTCommand& command, FileOpKind kind) {
    moveOrCopyHere(kind, command.paths, command.targetPath);
}

void CurrentFolderFeature::moveOrCopyHere(FileOpKind kind, const std::vector<std::string>& paths,
                                          const std::optional<std::string>& target,
                                          const std::vector<std::string>& createdFolders) {
    const std::string kindWord = kind == FileOpKind::copy ? "copyHere" : "moveHere";
    std::vector<std::string> sources = paths;
    // No paths given means the Shelf's items. The list is taken now, so an item added to the Shelf
    // before the job runs is not part of it.
    if (sources.empty()) {
        sources = app_.shelf().shelfWindowController().model().prepareTransferHere().paths;
        if (sources.empty()) {
            VTLog::write(kindWord + ": Shelf is empty, ignored");
            return;
        }
    }
    TransferJobSteps& steps = app_.jobSteps();
    // Unlike a move to a chosen folder, these failures reach the user: the Shelf's buttons and the
    // shuttle's drop have no other way to say why nothing happened.
    if (!target) {
        VTLog::write(kindWord + ": no Finder destination supplied, ignored");
        steps.logReports(allFailed(sources, "No folder open in " +
                                                app_.services().fileManagerOwner->name().inSentence() +
                                                " was given"),
                         kindWord, nullptr, std::nullopt, false);
        return;
    }
    const std::string destination = *target;
    if (!FileSystem::isDirectory(destination)) {
        VTLog::write(kindWord + ": Finder destination " + destination + " is not an existing directory");
        steps.logReports(allFailed(sources, "The destination from " +
                                                app_.services().fileManagerOwner->name().inSentence() +
                                                " is not an existing folder"),
                         kindWord, nullptr, std::nullopt, false);
        return;
    }
    // The lambda holds its own copies because the job can run after this call has returned, and it
    // reaches the app through the argument it is given, not through `this`.
    app_.scheduleFileJob([kind, kindWord, sources, destination, createdFolders](AppDelegate& self) {
        self.currentFolder().runCurrentFolderJob(kind, kindWord, sources, destination, createdFolders);
    });
}

void CurrentFolderFeature::runCurrentFolderJob(FileOpKind kind, const std::string& kindWord,
                                               const std::vector<std::string>& sources,
                                               const std::string& destination,
                                               const std::vector<std::string>& createdFolders) {
    VTLog::write(
        fmt::format("{}: Finder destination {}, shelf count={}", kindWord, destination, sources.size()));
    const auto reports =
        app_.fileJobs().runTransferJob(kind, kindWord, sources, destination, std::nullopt, createdFolders);
    // A copy leaves its sources where they were, so their entries stay on the Shelf.
    if (kind != FileOpKind::move)
        return;
    std::vector<std::string> moved;
    // Only completed sources leave the Shelf: of three sources with one failure, two are removed
    // and the failed one stays listed.
    for (const auto& report : reports) {
        if (report.outcome == FileOpReport::Outcome::completed)
            moved.push_back(report.source);
    }
    if (moved.empty())
        return;
    // This runs as part of the job, so the change to the Shelf's model is posted to the main queue
    // instead of being made here.
    app_.postToMain(
        [moved](AppDelegate& self) { self.shelf().shelfWindowController().model().remove(moved); });
}

void CurrentFolderFeature::handleGatherIntoNewFolder(const std::string& parent,
                                                     const std::string& requestedName,
                                                     const std::vector<std::string>& sources) {
    // This has to be caught here: moveOrCopyHere reads an empty list as the Shelf's items and
    // would move those into the new folder.
    if (sources.empty()) {
        VTLog::write("gather: no sources, ignored");
        return;
    }
    if (!FileSystem::isDirectory(parent)) {
        VTLog::write("gather: parent " + parent + " is not an existing directory, ignored");
        return;
    }
    // Names are tried with the same join that builds the final path, so the path found free is the
    // one then created.
    const std::string folder =
        childOfFolder(parent, NewFolder::uniqueFolderName(requestedName, [&](const std::string& name) {
                          return FileSystem::exists(childOfFolder(parent, name));
                      }));
    if (const auto error = FileSystem::createDirectory(folder)) {
        VTLog::write("gather: createDirectory FAILED " + folder + ": " + *error);
        // The report names the folder, not the sources, as none of them has been touched yet.
        app_.jobSteps().logReports({{folder, std::nullopt, FileOpReport::Outcome::failed,
                                     "Could not create the new folder: " + *error}},
                                   "newFolder", nullptr, std::nullopt, false);
        return;
    }
    VTLog::write(fmt::format("gather: created {}, moving {} item(s)", folder, sources.size()));
    moveOrCopyHere(FileOpKind::move, sources, folder, {folder});
}

} // namespace veltrip
