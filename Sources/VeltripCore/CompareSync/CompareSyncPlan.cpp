#include "VeltripCore/CompareSync/CompareSyncPlan.h"

#include "VeltripCore/References/ReferenceFormat.h"

#include <algorithm>

namespace veltrip::CompareSync {

namespace {

bool isExecutable(const Row& row) {
    return row.action != Action::none && row.source.has_value();
}

} // namespace

Plan::Plan(std::string_view sourceRoot, std::string_view targetRoot, std::vector<Row> rows)
    : sourceRoot(ReferenceFormat::stripTrailingSlashes(sourceRoot)),
      targetRoot(ReferenceFormat::stripTrailingSlashes(targetRoot)), rows(std::move(rows)) {}

std::vector<CopyOp> Plan::executableOps() const {
    std::vector<CopyOp> ops;
    for (const auto& row : rows) {
        if (isExecutable(row))
            ops.emplace_back(row.source->fullPath, row.relativePath, row.action);
    }
    return ops;
}

std::size_t Plan::executableCount() const {
    return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), isExecutable));
}

} // namespace veltrip::CompareSync
