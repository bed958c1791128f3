#include "VeltripCore/Archives/ZipCompression.h"

#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Archives/ZipTool.h"
#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripPlatform/ChildProcess.h"
#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/TemporaryNames.h"

namespace veltrip::ZipCompression {

namespace {

using FileOpExecutor::FileOpReport;

// Enough for any race with other writers; each round asks the disk afresh.
constexpr int maximumPlacingRounds = 1000;

// The archive's name inside the work folder; never one zip could read as an option.
constexpr const char* archiveInWork = "archive.zip";

// Removes the run's work folder with whatever is still in it, whichever way the run ends.
class WorkFolder {
public:
    explicit WorkFolder(std::string path) : path_(std::move(path)) {}
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder() { FileSystem::remove(path_); }

private:
    std::string path_;
};

} // namespace

EntryNames entryNames(const Archives::CompressPlan& plan) {
    EntryNames out;
    for (const auto& item : plan.items) {
        if (auto name = Archives::relativeEntryName(item, plan.destinationDir))
            out.names.push_back(std::move(*name));
        else
            out.leftOut.push_back(item);
    }
    return out;
}

FileOpReport run(const Archives::CompressPlan& plan, const std::vector<std::string>& entryNames,
                 const std::function<bool()>& shouldCancel, const LogLine& log) {
    // zip writes the archive, and its own temporary file, inside a hidden folder of this run, which
    // goes whichever way zip ends: a zip that dies cannot clean up after itself.
    const std::string workName = TemporaryNames::make(workFolderPrefix);
    const std::string workFolder = FileOp::target(plan.destinationDir, workName);
    if (const auto failure = FileSystem::createDirectory(workFolder))
        return {plan.archiveName, std::nullopt, FileOpReport::Outcome::failed,
                "Couldn't create a temporary folder: " + *failure};
    const WorkFolder work(workFolder);
    const std::string workPath = FileOp::target(workFolder, archiveInWork);
    // zip makes its temporary file beside the archive, so inside that folder too; named elsewhere
    // ("-b") it would keep that file's private mode instead of a new file's.
    std::vector<std::string> arguments{"-r", "-y", "-X", "-q", workName + "/" + archiveInWork};
    for (const auto& name : entryNames)
        arguments.push_back(ZipTool::pathArgument(name));

    ChildProcess::Options options;
    options.workingDirectory = plan.destinationDir;
    options.shouldCancel = shouldCancel;
    // What it prints tells a full disk from other failures.
    options.captureOutput = true;
    const auto zip = ChildProcess::run(ZipTool::zipProgram, arguments, options);
    if (!zip.started())
        return {plan.archiveName, std::nullopt, FileOpReport::Outcome::failed, zip.startError};

    const bool cancelled = zip.terminated || (shouldCancel && shouldCancel());
    if (cancelled || zip.exitStatus != 0 || !FileSystem::exists(workPath)) {
        log("archiveCompress: " +
            (cancelled ? std::string("cancelled") : "failed status=" + std::to_string(zip.exitStatus)) +
            "; removed partial " + workName);
        if (cancelled)
            return {plan.archiveName, std::nullopt, FileOpReport::Outcome::cancelled, std::nullopt};
        return {plan.archiveName, std::nullopt, FileOpReport::Outcome::failed,
                ZipTool::zipFailure(zip.exitStatus, zip.standardOutput + zip.standardError)};
    }

    // The name was free when the job planned; another writer may have taken it since.
    std::string name = plan.archiveName;
    for (int round = 0; round < maximumPlacingRounds; ++round) {
        const auto placed = Archives::compressPlan(plan.items, plan.destinationDir, FileSystem::exists);
        if (placed.archiveName != name) {
            log("archiveCompress: name re-resolved " + name + " \u2192 " + placed.archiveName +
                " (destination changed since the plan)");
            name = placed.archiveName;
        }
        const auto failure = FileSystem::move(workPath, placed.archivePath);
        if (!failure)
            return {placed.archiveName, placed.archivePath, FileOpReport::Outcome::completed, std::nullopt};
        if (!FileSystem::exists(placed.archivePath)) {
            log("archiveCompress: failed to place the archive; removed partial " + workName);
            return {placed.archiveName, std::nullopt, FileOpReport::Outcome::failed, failure};
        }
    }
    return {name, std::nullopt, FileOpReport::Outcome::failed, "no free name for the archive"};
}

} // namespace veltrip::ZipCompression
