#pragma once

#include "VeltripCore/SetupHealth/SetupHealthItem.h"

#include <vector>

namespace veltrip {

// The items of one check in display order; the window redraws only when a new one differs.
struct SetupHealthSnapshot {
    std::vector<SetupHealthItem> items;

    // Required items that are not ready.
    int attentionCount() const;
    bool needsAttention() const { return attentionCount() > 0; }

    bool operator==(const SetupHealthSnapshot&) const = default;
};

} // namespace veltrip
