#pragma once

#include "VeltripCore/Tidy/TidyBucket.h"

#include <cstddef>
#include <vector>

namespace veltrip::TidySort {

// How one folder's loose files sort into category folders.
struct Plan {
    std::vector<Bucket> buckets;  // non-empty buckets only, in category order
    std::size_t movableCount = 0; // paths in all buckets
    std::size_t skippedCount = 0; // missing items, folders and hidden items: they stay where they are

    bool isEmpty() const { return buckets.empty(); }

    bool operator==(const Plan&) const = default;
};

} // namespace veltrip::TidySort
