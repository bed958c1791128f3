#pragma once

#include <string>
#include <vector>

namespace veltrip::ShelfStatePolicy {

// The Shelf items a "Move Here" or "Copy Here" takes: the selection when it holds current items,
// otherwise all items, split into those still on disk and those gone.
struct TransferPlan {
    std::vector<std::string> itemIDs;
    std::vector<std::string> paths; // existing items, in Shelf order
    std::vector<std::string> missingItemIDs;
    std::vector<std::string> missingPaths;
    bool usesSelection = false;

    bool operator==(const TransferPlan&) const = default;
};

} // namespace veltrip::ShelfStatePolicy
