#include "VeltripCore/Archives/ZipCompression.h"

#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Archives/ZipTool.h"
#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripCore/Foundation/Uuid.h"
#include "VeltripPlatform/ChildProcess.h"
#include "VeltripPlatform/FileSystem.h"

namespace veltrip::ZipCompression {

namespace {

using FileOpExecutor::FileOpReport;

// Enough for any race with other writers; each round asks the disk afresh.
constexpr int maximumPlacingRounds = 1000;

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
    const std::string workName = ".kw-zip-" + Uuid::make() + ".zip";
    const std::string workPath = FileOp::target(plan.destinationDir, workName);
    std::vector<std::string> arguments{"-r", "-y", "-X", "-q", workName};
    for (const auto& name : entryNames)
        arguments.push_back(ZipTool::pathArgument(name));

    ChildProcess::Options options;
    options.workingDirectory = plan.destinationDir;
    options.shouldCancel = shouldCancel;
    // What it prints tells a full disk from other failures.
    options.captureOutput = true;
    const auto zip = ChildProcess::run(ZipTool::zipProgram, arguments, options);
    if (!zip.started()) {
        FileSystem::remove(workPath);
        return {plan.archiveName, std::nullopt, FileOpReport::Outcome::failed, zip.startError};
    }

    const bool cancelled = zip.terminated || (shouldCancel && shouldCancel());
    if (cancelled || zip.exitStatus != 0 || !FileSystem::exists(workPath)) {
        FileSystem::remove(workPath);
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
            FileSystem::remove(workPath);
            log("archiveCompress: failed to place the archive; removed partial " + workName);
            return {placed.archiveName, std::nullopt, FileOpReport::Outcome::failed, failure};
        }
    }
    FileSystem::remove(workPath);
    return {name, std::nullopt, FileOpReport::Outcome::failed, "no free name for the archive"};
}

} // namespace veltrip::ZipCompression
