#include "VeltripCore/FileOps/FileOpExecutor.h"

#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripCore/FileOps/LiveByteWatch.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/TrashBatch.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace veltrip::FileOpExecutor {

namespace {

using Outcome = FileOpReport::Outcome;
using Phase = Progress::Phase;
using Bytes = std::optional<std::int64_t>;

constexpr int maxConflictQuestions = 3;

// Folders that are never deleted, though what lies inside them may be.
const std::set<std::string, std::less<>> protectedFolders = {
    "/System", "/Library", "/Applications", "/Users", "/Volumes", "/bin",   "/sbin",    "/usr",       "/etc",
    "/var",    "/tmp",     "/private",      "/cores", "/opt",     "/dev",   "/Network", "/boot",      "/proc",
    "/sys",    "/run",     "/root",         "/srv",   "/home",    "/media", "/mnt",     "/run/media",
};
// Folders whose every direct child is a user's home or a mounted volume.
const std::set<std::string, std::less<>> foldersOfHomesAndVolumes = {"/Users", "/Volumes", "/home", "/media",
                                                                     "/mnt"};

std::string protectionPath(const std::string& path) {
    return path.empty() ? std::string() : FileSystem::standardizedPath(path);
}

Bytes sumKnownBytes(const std::vector<Bytes>& sizes) {
    Bytes total;
    for (const auto& size : sizes) {
        if (size)
            total = total.value_or(0) + *size;
    }
    return total;
}

Bytes doneBytes(std::int64_t done, const Bytes& total) {
    return total ? Bytes(done) : std::nullopt;
}

// The item's path with the folders leading to it resolved, but not the item itself: moving or
// copying a symbolic link acts on the link.
template <class ResolveFolder>
std::optional<std::string> canonicalItemPath(const ResolveFolder& resolveFolder, const std::string& path) {
    std::string stripped = ReferenceFormat::stripTrailingSlashes(path);
    if (stripped == "/")
        return stripped;
    auto folder = resolveFolder(ReferenceFormat::parent(stripped));
    if (!folder)
        return std::nullopt;
    return FileOp::target(*folder, ReferenceFormat::name(stripped));
}

// Whether `path` is `folder` or lies inside it.
bool isSameOrInside(const std::string& path, const std::string& folder) {
    return FileOp::isMoveIntoSelf(folder, path);
}

// Whether replacing `destination` would take a source still to be performed (`pending`) with it to
// the Trash.
bool holdsPendingSource(const std::string& destination, std::span<const FileOp::PlannedOp> pending,
                        const FileOps& ops) {
    auto canonicalDestination = canonicalItemPath(ops.canonicalPath, destination);
    for (const auto& later : pending) {
        if (isSameOrInside(later.source, destination))
            return true;
        auto canonicalSource =
            canonicalDestination ? canonicalItemPath(ops.canonicalPath, later.source) : std::nullopt;
        if (canonicalSource && isSameOrInside(*canonicalSource, *canonicalDestination))
            return true;
    }
    return false;
}

FileOpReport perform(const FileOp::PlannedOp& item, FileOpKind kind, const FileOps& ops,
                     std::span<const FileOp::PlannedOp> pending) {
    FileOpReport report{item.source, item.destination, Outcome::completed, std::nullopt};
    auto fail = [&](std::string error) {
        report.outcome = Outcome::failed;
        report.error = std::move(error);
        return report;
    };
    if (item.action == FileOp::PlannedOp::Action::skip) {
        report.outcome = Outcome::skippedByUser;
        return report;
    }
    // Only a target that stood there when planned can be the source itself under another name: one
    // that was free and has been taken since makes the no-replace move fail.
    if (item.action == FileOp::PlannedOp::Action::replace) {
        if (ops.isSameFile(item.source, item.destination)) {
            report.outcome = Outcome::skippedSelf;
            return report;
        }
        if (holdsPendingSource(item.destination, pending, ops))
            return fail(
                "The item to replace is or holds another item of this job that has not been done yet");
        if (auto error = ops.trash(item.destination))
            return fail(*error);
    }
    auto error = kind == FileOpKind::copy ? ops.copy(item.source, item.destination)
                                          : ops.move(item.source, item.destination);
    if (error)
        return fail(*error);
    return report;
}

struct Reporter {
    const ProgressListener& listener;
    void operator()(Phase phase, int done, int total, Bytes completedBytes, Bytes totalBytes,
                    std::optional<std::string> source = std::nullopt,
                    std::optional<std::string> destination = std::nullopt) const {
        if (listener)
            listener(Progress{phase, done, total, completedBytes, totalBytes, std::move(source),
                              std::move(destination)});
    }
};

std::vector<FileOpReport> removeBatch(const std::vector<std::string>& sources, const FileOps& ops,
                                      const ShouldCancel& shouldCancel, const ProgressListener& progress,
                                      const std::function<FileOps::Failure(const std::string&)>& operation) {
    const Reporter report{progress};
    const int count = int(sources.size());
    std::vector<Bytes> sizes(sources.size());
    Bytes total;
    if (progress) {
        std::transform(sources.begin(), sources.end(), sizes.begin(),
                       [&](const std::string& source) { return ops.byteSize(source); });
        total = sumKnownBytes(sizes);
        report(Phase::running, 0, count, doneBytes(0, total), total,
               sources.empty() ? std::nullopt : std::optional(sources.front()));
    }

    std::vector<FileOpReport> reports;
    reports.reserve(sources.size());
    std::int64_t done = 0;
    for (int i = 0; i < count; ++i) {
        const std::string& source = sources[std::size_t(i)];
        if (shouldCancel()) {
            report(Phase::cancelling, i, count, doneBytes(done, total), total);
            for (int j = i; j < count; ++j)
                reports.push_back({sources[std::size_t(j)], std::nullopt, Outcome::cancelled, std::nullopt});
            break;
        }
        if (!ops.exists(source)) {
            reports.push_back({source, std::nullopt, Outcome::missingSource, std::nullopt});
        } else if (auto error = operation(source)) {
            reports.push_back({source, std::nullopt, Outcome::failed, *error});
        } else {
            reports.push_back({source, std::nullopt, Outcome::completed, std::nullopt});
        }
        done += sizes[std::size_t(i)].value_or(0);
        report(Phase::running, i + 1, count, doneBytes(done, total), total,
               i + 1 < count ? std::optional(sources[std::size_t(i + 1)]) : std::nullopt);
    }
    int handled = 0;
    for (const auto& item : reports)
        handled += item.outcome != Outcome::cancelled;
    report(Phase::finished, handled, count, doneBytes(done, total), total);
    return reports;
}

} // namespace

std::vector<FileOpReport> run(FileOpKind kind, const std::vector<std::string>& sources,
                              const std::string& destDir, const ResolveConflicts& resolve, const FileOps& ops,
                              const ShouldCancel& shouldCancel, const ProgressListener& progress,
                              const PlanListener& planned) {
    const Reporter report{progress};
    report(Phase::preparing, 0, int(sources.size()), std::nullopt, std::nullopt);

    // A job of a hundred thousand items: hashed, and sized once, rather than a tree node per item.
    std::unordered_map<std::string, FileOpReport> decided;
    decided.reserve(sources.size());
    std::vector<std::string> candidates;
    candidates.reserve(sources.size());
    std::unordered_set<std::string> seen;
    seen.reserve(sources.size());
    // With progress wanted, each source is measured once, and that look tells whether it is there:
    // a file's size comes from the same stat as its existence. Parallel to `candidates`.
    std::vector<Bytes> candidateSizes;
    const auto canonicalDestDir = ops.canonicalPath(destDir);
    // The sources of a job mostly share their folder: each folder is resolved once.
    std::map<std::string, std::optional<std::string>, std::less<>> canonicalFolders;
    auto canonicalFolder = [&](const std::string& folder) {
        auto known = canonicalFolders.find(folder);
        if (known == canonicalFolders.end())
            known = canonicalFolders.emplace(folder, ops.canonicalPath(folder)).first;
        return known->second;
    };
    // A folder reached through a symbolic link into the source is inside it all the same.
    auto isIntoSelf = [&](const std::string& source) {
        if (FileOp::isMoveIntoSelf(source, destDir))
            return true;
        auto canonicalSource = canonicalDestDir ? canonicalItemPath(canonicalFolder, source) : std::nullopt;
        return canonicalSource && FileOp::isMoveIntoSelf(*canonicalSource, *canonicalDestDir);
    };
    for (const auto& source : sources) {
        if (!seen.insert(source).second)
            continue;
        // A missing source is told so before anything else; only a source that will be done is measured.
        const bool intoSelf = isIntoSelf(source);
        const bool noOp = !intoSelf && kind == FileOpKind::move && FileOp::isNoOpMove(source, destDir);
        const Bytes size = progress && !intoSelf && !noOp ? ops.byteSize(source) : std::nullopt;
        if (!size && !ops.exists(source)) {
            decided[source] = {source, std::nullopt, Outcome::missingSource, std::nullopt};
        } else if (intoSelf) {
            decided[source] = {source, std::nullopt, Outcome::rejectedIntoSelf, std::nullopt};
        } else if (noOp) {
            decided[source] = {source, std::nullopt, Outcome::skippedNoOp, std::nullopt};
        } else {
            candidates.push_back(source);
            candidateSizes.push_back(size);
        }
    }

    auto cancelBeforeStart = [&] {
        for (const auto& source : candidates)
            decided[source] = {source, std::nullopt, Outcome::cancelled, std::nullopt};
        if (progress)
            report(Phase::finished, 0, int(candidates.size()), 0, sumKnownBytes(candidateSizes));
    };
    auto results = [&] {
        std::vector<FileOpReport> out;
        out.reserve(sources.size());
        for (const auto& source : sources) {
            auto found = decided.find(source);
            out.push_back(found != decided.end()
                              ? found->second
                              : FileOpReport{source, std::nullopt, Outcome::failed, "no plan produced"});
        }
        return out;
    };

    if (shouldCancel()) {
        cancelBeforeStart();
        return results();
    }

    std::map<std::string, ConflictResolution> decisions;
    // The targets the first look found free, when no question follows it: the plan made a moment
    // later takes them as free instead of asking the disk about every one again. In a folder that
    // holds nothing (one the job has just made) every name is free, and none is asked about at all.
    std::unordered_set<std::string> foundFree;
    bool allFree = ops.isEmptyFolder(destDir);
    const FileOp::PathExists looked = [&](const std::string& path) {
        if (allFree)
            return false;
        if (ops.exists(path))
            return true;
        foundFree.insert(path);
        return false;
    };
    for (int questions = 0; questions < maxConflictQuestions;) {
        std::vector<std::string> undecided;
        for (auto& source : FileOp::conflicts(candidates, destDir, questions == 0 ? looked : ops.exists)) {
            if (!decisions.contains(source))
                undecided.push_back(std::move(source));
        }
        if (undecided.empty())
            break;
        // An answer takes its time: the plan looks again.
        foundFree.clear();
        allFree = false;
        auto answer = resolve(undecided);
        if (!answer) {
            cancelBeforeStart();
            return results();
        }
        ++questions;
        for (const auto& [source, resolution] : *answer)
            decisions[source] = resolution;
    }

    const auto plan = FileOp::plan(
        candidates, destDir,
        [&](const std::string& source) {
            auto found = decisions.find(source);
            return found != decisions.end() ? found->second : ConflictResolution::keepBoth;
        },
        [&](const std::string& path) { return !allFree && foundFree.erase(path) == 0 && ops.exists(path); },
        ops.nameMax(destDir));
    const int count = int(plan.size());
    if (planned && !plan.empty())
        planned(plan);

    // The plan has one item per candidate, in their order.
    std::vector<Bytes> sizes(plan.size());
    Bytes total;
    if (progress) {
        for (std::size_t i = 0; i < plan.size(); ++i)
            sizes[i] = i < candidates.size() && plan[i].source == candidates[i] && candidateSizes[i]
                           ? candidateSizes[i]
                           : ops.byteSize(plan[i].source);
        total = sumKnownBytes(sizes);
    }
    auto itemAt = [&](int i, auto member) {
        return i < count ? std::optional(plan[std::size_t(i)].*member) : std::nullopt;
    };
    report(Phase::running, 0, count, doneBytes(0, total), total, itemAt(0, &FileOp::PlannedOp::source),
           itemAt(0, &FileOp::PlannedOp::destination));

    std::int64_t done = 0;
    int performed = 0;
    for (int i = 0; i < count; ++i) {
        const auto& item = plan[std::size_t(i)];
        if (shouldCancel()) {
            report(Phase::cancelling, i, count, doneBytes(done, total), total);
            for (int j = i; j < count; ++j) {
                const auto& rest = plan[std::size_t(j)];
                decided[rest.source] = {rest.source, rest.destination, Outcome::cancelled, std::nullopt};
            }
            break;
        }
        const Bytes& size = sizes[std::size_t(i)];
        std::unique_ptr<LiveByteWatch> watch;
        if (progress && total && size) {
            // The measurement may outlive the item: it owns what it reads.
            watch = std::make_unique<LiveByteWatch>(
                liveByteWatchDelay,
                [byteSize = ops.byteSize, destination = item.destination] { return byteSize(destination); },
                [&, i](std::int64_t measured) {
                    report(Phase::running, i, count, done + std::min(measured, *size), total, item.source,
                           item.destination);
                });
        }
        decided[item.source] = perform(item, kind, ops, std::span(plan).subspan(std::size_t(i) + 1));
        if (watch)
            watch->stop();
        done += size.value_or(0);
        ++performed;
        report(Phase::running, i + 1, count, doneBytes(done, total), total,
               itemAt(i + 1, &FileOp::PlannedOp::source), itemAt(i + 1, &FileOp::PlannedOp::destination));
    }
    report(Phase::finished, performed, count, doneBytes(done, total), total);
    return results();
}

std::vector<FileOpReport> trash(const std::vector<std::string>& sources, const FileOps& ops,
                                const ShouldCancel& shouldCancel, const ProgressListener& progress,
                                TrashedPaths* trashedPaths) {
    // The real Trash looks for each volume's Trash folder once for the whole batch, and says there
    // where each item went.
    TrashBatch batch;
    return removeBatch(sources, ops, shouldCancel, progress, [&](const std::string& source) {
        batch.lastTrashedPath.reset();
        auto failure = ops.trash(source);
        if (!failure && trashedPaths && batch.lastTrashedPath)
            (*trashedPaths)[source] = *batch.lastTrashedPath;
        return failure;
    });
}

std::vector<FileOpReport> deleteItems(const std::vector<std::string>& sources, const FileOps& ops,
                                      const ShouldCancel& shouldCancel, const ProgressListener& progress) {
    return removeBatch(sources, ops, shouldCancel, progress, ops.remove);
}

bool isDeletionProtected(const std::string& path, const std::string& home) {
    const std::string standardized = protectionPath(path);
    if (standardized.empty() || standardized == "/" || protectedFolders.contains(standardized))
        return true;
    // "/lib", "/lib64", "/libx32", …
    if (standardized.rfind("/lib", 0) == 0 && standardized.find('/', 1) == std::string::npos)
        return true;
    const std::string homeFolder = protectionPath(home);
    if (!homeFolder.empty() && standardized == homeFolder)
        return true;
    const std::string parent = ReferenceFormat::parent(standardized);
    // "/run/media/<user>/<volume>", and "/run/media/<user>" itself.
    if (parent == "/run/media" || ReferenceFormat::parent(parent) == "/run/media")
        return true;
    return foldersOfHomesAndVolumes.contains(parent);
}

} // namespace veltrip::FileOpExecutor
