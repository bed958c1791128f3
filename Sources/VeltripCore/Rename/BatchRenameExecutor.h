#pragma once

#include "VeltripCore/Rename/BatchRenameExecutionReport.h"
#include "VeltripCore/Rename/BatchRenamePlan.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Runs renames one by one, in the order given, and reports on each; one item's failure stops no other.
namespace veltrip::BatchRenameExecutor {

// The disk as the renames see it; real() is the live one.
struct Disk {
    std::function<bool(const std::string& path)> exists;
    std::function<bool(const std::string& a, const std::string& b)> isSameItem;
    // Never replaces what stands at the destination; the failure's description, none on success.
    std::function<std::optional<std::string>(const std::string& source, const std::string& destination)> move;

    static Disk real();
};

// Logs each rename done or failed by the system, then a summary line.
std::vector<BatchRenameExecutionReport> run(const std::vector<BatchRename::RenameOp>& operations,
                                            const Disk& disk);

} // namespace veltrip::BatchRenameExecutor
