#include "VeltripCore/Rename/BatchRenameExecutor.h"

#include "VeltripCore/Channel/VTLogBatch.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/TemporaryNames.h"

#include <fmt/format.h>

namespace veltrip::BatchRenameExecutor {

namespace {

bool isCaseOnlyChange(const std::string& source, const std::string& destination) {
    return source != destination && Text::lowercased(source) == Text::lowercased(destination);
}

// Both paths in one folder: the move is a plain rename there, never a copy across volumes.
bool isRenameInPlace(std::string_view source, std::string_view destination) {
    const auto sourceSlash = source.rfind('/');
    const auto destinationSlash = destination.rfind('/');
    return sourceSlash != std::string_view::npos && sourceSlash == destinationSlash &&
           source.substr(0, sourceSlash) == destination.substr(0, destinationSlash);
}

// On a volume that ignores letter case the kernel finds the source at its new spelling and takes
// the rename as done, so the item goes through a hidden name beside it first, and back to its old
// name when the second step fails.
std::optional<std::string> renameThroughHiddenName(const std::string& source, const std::string& destination,
                                                   const Disk& disk) {
    const std::string folder = ReferenceFormat::parent(source);
    const std::string hidden = (folder == "/" ? "" : folder) + "/" + TemporaryNames::make(".kw-rename-");
    if (auto error = disk.move(source, hidden))
        return error;
    auto error = disk.move(hidden, destination);
    if (!error)
        return std::nullopt;
    if (auto back = disk.move(hidden, source))
        return fmt::format("{}; the item was left at {}: {}", *error, hidden, *back);
    return error;
}

} // namespace

Disk Disk::real() {
    return {FileSystem::exists, FileSystem::isSameItem, FileSystem::move};
}

std::vector<BatchRenameExecutionReport> run(const std::vector<BatchRename::RenameOp>& operations,
                                            const Disk& disk) {
    std::vector<BatchRenameExecutionReport> reports;
    reports.reserve(operations.size());
    std::size_t completed = 0;
    VTLogBatch log;
    for (const auto& op : operations) {
        BatchRenameExecutionReport report{op.source, op.destination, false, std::nullopt};
        std::optional<std::string> failure;
        const bool caseOnly = isCaseOnlyChange(op.source, op.destination);
        if (caseOnly || !isRenameInPlace(op.source, op.destination)) {
            if (!disk.exists(op.source))
                report.error = "Source is missing";
            else if (!disk.exists(op.destination))
                failure = disk.move(op.source, op.destination);
            else if (caseOnly && disk.isSameItem(op.source, op.destination))
                failure = renameThroughHiddenName(op.source, op.destination, disk);
            else
                report.error = "Destination already exists";
        } else {
            // Within one folder the move is one rename that never replaces anything, so it can go
            // first: the disk is asked why only when it refuses, and most items cost one system call.
            failure = disk.move(op.source, op.destination);
            if (failure && !disk.exists(op.source))
                report.error = "Source is missing";
            else if (failure && disk.exists(op.destination))
                report.error = "Destination already exists";
        }
        if (!report.error) {
            report.completed = !failure;
            report.error = failure;
            if (failure)
                log.add(fmt::format("KW_OP batchRename failed {} -> {} err={}", op.source, op.destination,
                                    *failure));
            else
                log.add(fmt::format("KW_OP batchRename completed {} -> {}", op.source, op.destination));
        }
        completed += report.completed;
        reports.push_back(std::move(report));
    }
    log.add(fmt::format("KW_OP batchRename DONE {}/{} completed", completed, reports.size()));
    return reports;
}

} // namespace veltrip::BatchRenameExecutor
