#pragma once

#include "VeltripCore/FileOps/FileOpExecutor.h"
#include "VeltripCore/FileOps/LinkTargets.h"
#include "VeltripCore/Tidy/TidyBucket.h"

#include <functional>
#include <string>
#include <vector>

// The tidy job's file work: one folder per bucket inside the tidied folder, and the bucket's files
// moved into it.
namespace veltrip::TidyExecution {

// The conflict question for moves into one bucket folder.
using ResolverFor = std::function<FileOpExecutor::ResolveConflicts(const std::string& bucketFolder)>;

struct Result {
    std::vector<FileOpExecutor::FileOpReport> reports;
    // The bucket folders this run made, in bucket order (not those that stood there already).
    std::vector<std::string> createdFolders;
    // The moved links it pointed anew, with the texts they held.
    std::vector<LinkTargets::Repointed> repointedLinks;
};

// Bucket by bucket, in order: a folder already standing at the bucket's name is used as it is,
// else one is made; a file or a symbolic link at that name fails the bucket (every one of its files
// gets a failed report, "Could not create the Images folder: …") so nothing leaves the folder
// through a link. Cancelling stops before the next bucket, and between items within one; the files
// of the buckets not reached are reported cancelled, without a destination. `planned` hears each
// bucket's plan before any of its files moves. Bucket
// folders already made stay, also when nothing moved into them. Once all is moved, a moved link with
// a relative target is pointed again at what it led to (LinkTargets), wherever that went.
Result run(const std::string& folder, const std::vector<TidySort::Bucket>& buckets,
           const ResolverFor& resolverFor, const FileOpExecutor::FileOps& ops,
           const FileOpExecutor::ShouldCancel& shouldCancel, const FileOpExecutor::ProgressListener& progress,
           const FileOpExecutor::PlanListener& planned = {});

} // namespace veltrip::TidyExecution
