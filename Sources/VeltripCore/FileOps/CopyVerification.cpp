#include "VeltripCore/FileOps/CopyVerification.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/FileOps/CopyReceipt.h"

#include <fmt/format.h>
#include <sys/stat.h>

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
    std::vector<CopyReceipt::Check> checks;
    checks.reserve(pairs.size());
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
                measurement.sourceHash = hasher(source);
                measurement.destHash = hasher(destination);
            }
        }
        checks.push_back(CopyReceipt::classify(measurement));
    }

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
