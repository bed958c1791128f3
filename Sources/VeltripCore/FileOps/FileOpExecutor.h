#pragma once

#include "VeltripCore/FileOps/ConflictResolution.h"
#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripCore/FileOps/FileOpKind.h"
#include "VeltripCore/FileOps/FileOpProgress.h"
#include "VeltripCore/FileOps/FileOpReport.h"
#include "VeltripCore/FileOps/FileOps.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Runs file jobs over `FileOps`: moves and copies of a batch into one folder, trash and delete
// batches. Jobs never throw and never stop at a failed item; each returns one report per source.
namespace veltrip::FileOpExecutor {

// Takes the conflicting sources not yet decided, in source order; none cancels the whole job.
using ResolveConflicts = std::function<std::optional<std::map<std::string, ConflictResolution>>(
    const std::vector<std::string>& undecided)>;
using ShouldCancel = std::function<bool()>;
// May be called from a background thread too (live byte counts); an empty function means no
// progress is wanted, and then nothing is measured.
using ProgressListener = std::function<void(const Progress&)>;
// Hears the plan once it is made and before any item of it is touched (not for an empty plan).
using PlanListener = std::function<void(const std::vector<FileOp::PlannedOp>& plan)>;

// Seconds after an item starts before its destination is first measured for live progress.
inline constexpr double liveByteWatchDelay = 0.5;

// Moves or copies `sources` into `destDir`. `resolve` is asked at most three times, only about
// conflicts still undecided; those left undecided keep both. `shouldCancel` is polled before the
// conflicts are looked at and before each item; the item under way is always finished.
std::vector<FileOpReport> run(FileOpKind kind, const std::vector<std::string>& sources,
                              const std::string& destDir, const ResolveConflicts& resolve, const FileOps& ops,
                              const ShouldCancel& shouldCancel, const ProgressListener& progress,
                              const PlanListener& planned = {});

// Where each trashed source now lies in the Trash, as far as the Trash said.
using TrashedPaths = std::map<std::string, std::string>;

// Moves each source to the Trash. Sources are not de-duplicated: a repeated one is missing the
// second time. `trashedPaths`, when given, learns where each trashed item went.
std::vector<FileOpReport> trash(const std::vector<std::string>& sources, const FileOps& ops,
                                const ShouldCancel& shouldCancel, const ProgressListener& progress,
                                TrashedPaths* trashedPaths = nullptr);
// Deletes each source permanently, with the same reports and progress as `trash`.
std::vector<FileOpReport> deleteItems(const std::vector<std::string>& sources, const FileOps& ops,
                                      const ShouldCancel& shouldCancel, const ProgressListener& progress);

// Whether the path must never be deleted permanently: the root, the system folders, the home folder,
// and every user's home folder and mounted volume. Only those folders themselves, not their contents.
bool isDeletionProtected(const std::string& path, const std::string& home);

} // namespace veltrip::FileOpExecutor
