#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrip::BatchRename {

// The state of one preview row; every case after `unchanged` blocks the batch.
enum class RowState {
    ready,
    unchanged,
    missing,
    illegalName,
    nameTooLong,
    collision,
    targetExists,
    targetOccupiedBySelection
};

// The text of the preview's status column.
std::string_view displayText(RowState state);
bool blocksExecution(RowState state);
// Why a `nameTooLong` row is blocked: "That name is longer than the 255 bytes a name can have here."
std::string nameTooLongReason(std::size_t nameMax);

} // namespace veltrip::BatchRename
