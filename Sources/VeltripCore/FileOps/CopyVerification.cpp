/*
 * Measures finished copies in two phases and reports the result. The first phase walks the copies
 * in order, takes sizes and queues the pairs worth hashing; the second spreads those files over
 * several threads, which write the digests back into the same measurements. Classification, tally
 * and wording are then left to CopyReceipt. The phases must not overlap, because the threads hold
 * references into a vector that the first phase is still filling.
 */
#include "VeltripCore/FileOps/CopyVerification.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/FileOps/CopyReceipt.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <thread>

namespace veltrip::CopyVerification {

namespace {

// One look at an item, asked once for what the receipt needs of it: whether it is a link, whether
// it can be hashed, and its size. Only a folder's size needs more than that look.
struct Look {
    // A view, so the string given to the constructor must outlive the look.
    std::string_view path;
    struct stat info {};
    bool there = false;

    // Members are initialised in declaration order, so info is zeroed before lstat fills it. With
    // there declared ahead of info, the zeroing would wipe the result.
    explicit Look(const std::string& item) : path(item), there(::lstat(item.c_str(), &info) == 0) {}
    bool isSymbolicLink() const { return there && S_ISLNK(info.st_mode); }
    bool isRegularFile() const { return there && S_ISREG(info.st_mode); }
    // A regular file's size comes from the look already taken; a folder, a missing item or
    // anything else goes to the supplied operation.
    std::optional<std::int64_t> size(const FileOpExecutor::FileOps& ops) const {
        return isRegularFile() ? std::optional<std::int64_t>(info.st_size) : ops.byteSize(std::string(path));
    }
};

std::string_view resultName(CopyReceipt::Check::Result result) {
    switch (result) {
    case CopyReceipt::Check::Result::verified:
        return "verified";
    case CopyReceipt::Check::Result::mismatch:
        return "mismatch";
    case CopyReceipt::Check::Result::unverified:
        return "unverified";
    }
    return "unverified";
}

// One side of one measured copy to hash.
struct HashTask {
    // An index into the measurements rather than a pointer, since the task is queued before its
    // measurement has been added.
    std::size_t measurement;
    bool source;
};

// Hashing is bounded by reading and digesting, one file per core: the two sides of a copy go to two
// threads, and the next copies to the threads that are free.
void hashInParallel(std::vector<CopyReceipt::Measurement>& measurements, const std::vector<HashTask>& tasks,
                    const Hasher& hasher) {
    // Shared by the threads as a ticket counter: each increment hands out one index, so no task is
    // hashed twice and a slow file does not hold up the others.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < tasks.size(); i = next++) {
            // No lock is needed although two threads may work on one measurement: one writes
            // sourceHash and the other destHash.
            auto& measurement = measurements[tasks[i].measurement];
            if (tasks[i].source)
                measurement.sourceHash = hasher(measurement.source);
            else
                measurement.destHash = hasher(measurement.destination);
        }
    };
    // hardware_concurrency may report 0 when the number is unknown; the floor of 2 still lets both
    // sides of a copy run together.
    const std::size_t cores = std::max(2u, std::thread::hardware_concurrency());
    // The calling thread works too, hence one fewer. Six tasks on four cores give 3 helpers, forty
    // tasks on sixteen cores give 7, and no tasks give 0 without the unsigned subtraction wrapping
    // round.
    const std::size_t helpers =
        std::min(tasks.size(), std::min<std::size_t>(cores, 8)) - (tasks.empty() ? 0 : 1);
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    // The threads use this function's locals by reference, so they must end before it returns;
    // joining also makes their digests visible to the caller.
    for (auto& thread : threads)
        thread.join();
}

} // namespace

Receipt verifyCopiesReceipt(const std::vector<FileOpExecutor::FileOpReport>& reports,
                            const FileOpExecutor::FileOps& ops, const Hasher& hasher) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& report : reports) {
        // Failed or skipped items have no copy to judge, and a report without a destination has
        // nothing to compare with.
        if (report.outcome == FileOpExecutor::FileOpReport::Outcome::completed && report.destination)
            pairs.emplace_back(report.source, *report.destination);
    }
    if (pairs.empty())
        return {};

    int hashed = 0;
    std::vector<CopyReceipt::Measurement> measurements;
    measurements.reserve(pairs.size());
    std::vector<HashTask> tasks;
    for (const auto& [source, destination] : pairs) {
        CopyReceipt::Measurement measurement{source,       destination,  std::nullopt,
                                             std::nullopt, std::nullopt, std::nullopt};
        // A thousand small copies are mostly these looks: each item is looked at once.
        const Look sourceLook(source);
        const Look destinationLook(destination);
        // For a link on either side both sizes stay empty, which classify turns into unverified.
        if (!sourceLook.isSymbolicLink() && !destinationLook.isSymbolicLink()) {
            measurement.sourceSize = sourceLook.size(ops);
            measurement.destSize = destinationLook.size(ops);
            // Differing sizes are not hashed and so end as unverified; a mismatch therefore means
            // equal sizes with different digests.
            const bool hashable = measurement.sourceSize && measurement.destSize &&
                                  *measurement.sourceSize == *measurement.destSize &&
                                  *measurement.sourceSize <= CopyReceipt::hashByteThreshold &&
                                  hashed < CopyReceipt::maxContentHashItems && sourceLook.isRegularFile() &&
                                  destinationLook.isRegularFile();
            if (hashable) {
                // Counts copies, not files, so the limit of 200 allows up to 400 hashing tasks.
                ++hashed;
                // The current size is the index this measurement receives when it is pushed below;
                // both tasks must be queued before that push.
                tasks.push_back({measurements.size(), true});
                tasks.push_back({measurements.size(), false});
            }
        }
        measurements.push_back(std::move(measurement));
    }
    hashInParallel(measurements, tasks, hasher);

    std::vector<CopyReceipt::Check> checks;
    checks.reserve(measurements.size());
    for (const auto& measurement : measurements)
        checks.push_back(CopyReceipt::classify(measurement));

    const auto summary = CopyReceipt::summarize(checks);
    VTLog::write(fmt::format("receipt: {} verified ({} by content), {} mismatch, {} unverified",
                             summary.verified, summary.byContentCount, summary.mismatched,
                             summary.unverified));
    // The tally above covers the whole job; these lines name the copies behind its less happy
    // counts.
    for (const auto& check : checks) {
        if (check.result != CopyReceipt::Check::Result::verified)
            VTLog::write(fmt::format("receipt {} {} -> {}", resultName(check.result), check.source,
                                     check.destination));
    }
    return Receipt{CopyReceipt::receiptClause(summary), summary.mismatched > 0};
}

} // namespace veltrip::CopyVerification
