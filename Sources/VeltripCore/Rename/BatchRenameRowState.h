#pragma once

#include <string_view>

namespace veltrip::BatchRename {

// The state of one preview row; every case after `unchanged` blocks the batch.
enum class RowState {
    ready,
    unchanged,
    missing,
    illegalName,
    collision,
    targetExists,
    targetOccupiedBySelection
};

// The text of the preview's status column.
std::string_view displayText(RowState state);
bool blocksExecution(RowState state);

} // namespace veltrip::BatchRename
