#pragma once

#include "VeltripCore/CompareSync/CompareSyncCopyOp.h"
#include "VeltripCore/CompareSync/CompareSyncRow.h"
#include "VeltripCore/CompareSync/CompareSyncRows.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veltrip::CompareSync {

// A comparison of two folders: one row per relative path found on either side, in display order.
struct Plan {
    std::string sourceRoot; // trailing "/" removed
    std::string targetRoot; // trailing "/" removed
    Rows rows;

    Plan() = default;
    // A plan without rows yet; the planner appends them.
    Plan(std::string_view sourceRoot, std::string_view targetRoot);
    Plan(std::string_view sourceRoot, std::string_view targetRoot, std::vector<Row> rows);

    // The copies a sync runs, in row order: every row with an action and a source item.
    std::vector<CopyOp> executableOps() const;
    std::size_t executableCount() const;

    bool operator==(const Plan&) const = default;
};

} // namespace veltrip::CompareSync
