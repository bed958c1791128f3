/*
 * Builds a plan around its rows and picks out the ones a sync has to copy. One test, isExecutable,
 * serves both the list and the count, so the two agree.
 */
#include "VeltripCore/CompareSync/CompareSyncPlan.h"

#include "VeltripCore/References/ReferenceFormat.h"

namespace veltrip::CompareSync {

namespace {

bool isExecutable(const Rows& rows, std::size_t index) {
    return rows.action(index) != Action::none && rows.hasSource(index);
}

} // namespace

// The rows get the stripped members, not the parameters of the same name; this relies on both
// roots being declared before rows.
Plan::Plan(std::string_view sourceRoot, std::string_view targetRoot)
    : sourceRoot(ReferenceFormat::stripTrailingSlashes(sourceRoot)),
      targetRoot(ReferenceFormat::stripTrailingSlashes(targetRoot)),
      rows(this->sourceRoot, this->targetRoot) {}

Plan::Plan(std::string_view sourceRoot, std::string_view targetRoot, std::vector<Row> rows)
    : Plan(sourceRoot, targetRoot) {
    this->rows.reserve(rows.size(), 0);
    for (const Row& row : rows)
        this->rows.append(row);
}

std::vector<CopyOp> Plan::executableOps() const {
    std::vector<CopyOp> ops;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (!isExecutable(rows, index))
            continue;
        // Builds a whole Row, so it comes after the test, which also guarantees that row.source
        // holds a value.
        const Row row = rows[index];
        ops.emplace_back(row.source->fullPath, row.relativePath, row.action);
    }
    return ops;
}

std::size_t Plan::executableCount() const {
    std::size_t count = 0;
    for (std::size_t index = 0; index < rows.size(); ++index)
        count += isExecutable(rows, index) ? 1 : 0;
    return count;
}

} // namespace veltrip::CompareSync
