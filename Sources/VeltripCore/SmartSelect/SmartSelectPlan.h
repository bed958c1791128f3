#pragma once

#include "VeltripCore/SmartSelect/SmartSelectRow.h"

#include <cstddef>
#include <string>
#include <vector>

namespace veltrip::SmartSelect {

// The matcher's answer: one row per item, in the order the items were given.
struct Plan {
    std::vector<Row> rows;

    // The paths of the matched rows, in row order: what every action of the window works on.
    std::vector<std::string> matchedPaths() const;
    std::size_t matchedCount() const;
    // Whether the pattern did not compile (then no row is matched).
    bool invalidRegex() const;

    bool operator==(const Plan&) const = default;
};

} // namespace veltrip::SmartSelect
