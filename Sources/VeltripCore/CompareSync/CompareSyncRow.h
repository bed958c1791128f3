#pragma once

#include "VeltripCore/CompareSync/CompareSyncAction.h"
#include "VeltripCore/CompareSync/CompareSyncEntry.h"
#include "VeltripCore/CompareSync/CompareSyncRowState.h"

#include <optional>
#include <string>
#include <string_view>

namespace veltrip::CompareSync {

// One compared relative path, with the item of each side that has one.
struct Row {
    std::string relativePath; // normalised with `normalizeRelativePath`
    std::optional<Entry> source;
    std::optional<Entry> target;
    RowState state = RowState::same;
    Action action = Action::none;

    Row(std::string_view relativePath, std::optional<Entry> source, std::optional<Entry> target,
        RowState state, Action action);

    bool operator==(const Row&) const = default;
};

} // namespace veltrip::CompareSync
