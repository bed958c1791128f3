/*
 * Carries out the buckets on disk and gathers one result from them. Each bucket first passes the
 * cancel check, then needs its folder, and only then goes to FileOpExecutor; a bucket stopped at
 * either of the first two steps still gets a report for each of its files. Links are handled after
 * the last bucket, because a link and the file it leads to may move in different buckets.
 */
#include "VeltripCore/Tidy/TidyExecution.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripCore/FileOps/LinkTargets.h"
#include "VeltripPlatform/FileSystem.h"

#include <cstring>
#include <sys/stat.h>

namespace veltrip::TidyExecution {

namespace {

using FileOpExecutor::FileOpReport;

// A folder itself, not a link that leads to one.
bool isRealFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Without an error the folder can be used, and created tells whether this run made it. With an
// error, created is false and the bucket cannot go on.
struct BucketFolder {
    FileSystem::Error error; // why no real folder stands there, if none does
    bool created = false;
};

// Looks before creating, so a folder that already stands there is neither an error nor counted as
// made by this run.
BucketFolder makeBucketFolder(const std::string& path) {
    if (isRealFolder(path))
        return {};
    auto error = FileSystem::createDirectory(path);
    if (!error)
        return {std::nullopt, true};
    // Another process may have made it meanwhile; what counts is what stands there now.
    if (isRealFolder(path))
        return {};
    return {std::move(error), false};
}

} // namespace

Result run(const std::string& folder, const std::vector<TidySort::Bucket>& buckets,
           const ResolverFor& resolverFor, const FileOpExecutor::FileOps& ops,
           const FileOpExecutor::ShouldCancel& shouldCancel, const FileOpExecutor::ProgressListener& progress,
           const FileOpExecutor::PlanListener& planned) {
    Result result;
    bool cancelled = false;
    for (const auto& bucket : buckets) {
        // Once set, cancelled stays set and shouldCancel is not asked again, so all later buckets
        // are reported cancelled. An empty shouldCancel means the run is not cancelled from here.
        cancelled = cancelled || (shouldCancel && shouldCancel());
        if (cancelled) {
            for (const auto& path : bucket.paths)
                result.reports.push_back(
                    {path, std::nullopt, FileOpReport::Outcome::cancelled, std::nullopt});
            continue;
        }
        const std::string destination = FileOp::target(folder, bucket.folderName);
        const auto made = makeBucketFolder(destination);
        // A folder that cannot be made fails its own bucket only; the loop goes on with the next
        // one.
        if (made.error) {
            VTLog::write("tidy: createDirectory FAILED " + destination + ": " + *made.error);
            for (const auto& path : bucket.paths) {
                FileOpReport report;
                report.source = path;
                report.outcome = FileOpReport::Outcome::failed;
                report.error = "Could not create the " + bucket.folderName + " folder: " + *made.error;
                result.reports.push_back(std::move(report));
            }
            continue;
        }
        // Noted before the move, so the folder is listed even if no file ends up in it.
        if (made.created)
            result.createdFolders.push_back(destination);
        // A cancel that happens inside this call does not set the flag above. The loop learns of
        // it by asking shouldCancel again, which therefore has to keep answering true.
        auto moved = FileOpExecutor::run(FileOpKind::move, bucket.paths, destination,
                                         resolverFor(destination), ops, shouldCancel, progress, planned);
        result.reports.insert(result.reports.end(), std::make_move_iterator(moved.begin()),
                              std::make_move_iterator(moved.end()));
    }
    std::vector<LinkTargets::Move> moves;
    for (const auto& report : result.reports) {
        // Only completed moves with a known destination are passed on; failed and cancelled
        // reports have no new place to give.
        if (report.outcome == FileOpReport::Outcome::completed && report.destination)
            moves.push_back({report.source, *report.destination});
    }
    result.repointedLinks = LinkTargets::keepAfterMoves(moves, "tidy");
    return result;
}

} // namespace veltrip::TidyExecution
