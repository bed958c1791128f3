/*
 * Answers questions about a finished plan by scanning its rows on each call; nothing is cached, so
 * the answers follow when the rows are planned again.
 */
#include "VeltripCore/SmartSelect/SmartSelectPlan.h"

#include <algorithm>

namespace veltrip::SmartSelect {

std::vector<std::string> Plan::matchedPaths() const {
    std::vector<std::string> paths;
    for (const auto& row : rows) {
        if (row.state == RowState::matched)
            paths.push_back(row.source.path);
    }
    return paths;
}

std::size_t Plan::matchedCount() const {
    return static_cast<std::size_t>(std::count_if(
        rows.begin(), rows.end(), [](const Row& row) { return row.state == RowState::matched; }));
}

// One invalid row is enough, because the matcher marks either all rows invalid or none; a plan
// without rows reports false.
bool Plan::invalidRegex() const {
    return std::any_of(rows.begin(), rows.end(),
                       [](const Row& row) { return row.state == RowState::invalidRegex; });
}

} // namespace veltrip::SmartSelect
