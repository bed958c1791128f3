#include "VeltripCore/Tidy/TidyExecution.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/FileOps/FileOp.h"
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

// None when a real folder stands at the path now, else why there is none.
FileSystem::Error makeBucketFolder(const std::string& path) {
    if (isRealFolder(path))
        return std::nullopt;
    auto error = FileSystem::createDirectory(path);
    // Another process may have made it meanwhile; what counts is what stands there now.
    if (error && isRealFolder(path))
        return std::nullopt;
    return error;
}

} // namespace

std::vector<FileOpReport> run(const std::string& folder, const std::vector<TidySort::Bucket>& buckets,
                              const ResolverFor& resolverFor, const FileOpExecutor::FileOps& ops,
                              const FileOpExecutor::ShouldCancel& shouldCancel,
                              const FileOpExecutor::ProgressListener& progress) {
    std::vector<FileOpReport> reports;
    for (const auto& bucket : buckets) {
        if (shouldCancel && shouldCancel())
            break;
        const std::string destination = FileOp::target(folder, bucket.folderName);
        if (auto error = makeBucketFolder(destination)) {
            VTLog::write("tidy: createDirectory FAILED " + destination + ": " + *error);
            for (const auto& path : bucket.paths) {
                FileOpReport report;
                report.source = path;
                report.outcome = FileOpReport::Outcome::failed;
                report.error = "Could not create the " + bucket.folderName + " folder: " + *error;
                reports.push_back(std::move(report));
            }
            continue;
        }
        auto moved = FileOpExecutor::run(FileOpKind::move, bucket.paths, destination,
                                         resolverFor(destination), ops, shouldCancel, progress);
        reports.insert(reports.end(), std::make_move_iterator(moved.begin()),
                       std::make_move_iterator(moved.end()));
    }
    return reports;
}

} // namespace veltrip::TidyExecution
