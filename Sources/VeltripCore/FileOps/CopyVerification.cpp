#include "VeltripCore/FileOps/CopyVerification.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/FileOps/CopyReceipt.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <sys/stat.h>
#include <thread>

namespace veltrip::CopyVerification {

namespace {

bool isSymbolicLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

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
    std::size_t measurement;
    bool source;
};

// Hashing is bounded by reading and digesting, one file per core: the two sides of a copy go to two
// threads, and the next copies to the threads that are free.
void hashInParallel(std::vector<CopyReceipt::Measurement>& measurements, const std::vector<HashTask>& tasks,
                    const Hasher& hasher) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < tasks.size(); i = next++) {
            auto& measurement = measurements[tasks[i].measurement];
            if (tasks[i].source)
                measurement.sourceHash = hasher(measurement.source);
            else
                measurement.destHash = hasher(measurement.destination);
        }
    };
    const std::size_t cores = std::max(2u, std::thread::hardware_concurrency());
    const std::size_t helpers =
        std::min(tasks.size(), std::min<std::size_t>(cores, 8)) - (tasks.empty() ? 0 : 1);
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (auto& thread : threads)
        thread.join();
}

} // namespace

bool isHashableFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

Receipt verifyCopiesReceipt(const std::vector<FileOpExecutor::FileOpReport>& reports,
                            const FileOpExecutor::FileOps& ops, const Hasher& hasher) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& report : reports) {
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
        if (!isSymbolicLink(source) && !isSymbolicLink(destination)) {
            measurement.sourceSize = ops.byteSize(source);
            measurement.destSize = ops.byteSize(destination);
            const bool hashable = measurement.sourceSize && measurement.destSize &&
                                  *measurement.sourceSize == *measurement.destSize &&
                                  *measurement.sourceSize <= CopyReceipt::hashByteThreshold &&
                                  hashed < CopyReceipt::maxContentHashItems && isHashableFile(source) &&
                                  isHashableFile(destination);
            if (hashable) {
                ++hashed;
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
    for (const auto& check : checks) {
        if (check.result != CopyReceipt::Check::Result::verified)
            VTLog::write(fmt::format("receipt {} {} -> {}", resultName(check.result), check.source,
                                     check.destination));
    }
    return Receipt{CopyReceipt::receiptClause(summary), summary.mismatched > 0};
}

} // namespace veltrip::CopyVerification
