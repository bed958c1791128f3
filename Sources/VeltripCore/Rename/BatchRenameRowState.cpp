/*
 * Gives preview rows their status text, decides which states hold up the batch, and words the
 * message for overlong names.
 */
#include "VeltripCore/Rename/BatchRenameRowState.h"

#include <fmt/format.h>

namespace veltrip::BatchRename {

std::string_view displayText(RowState state) {
    switch (state) {
    case RowState::ready:
        return "Ready";
    case RowState::unchanged:
        return "Unchanged";
    case RowState::missing:
        return "Missing";
    case RowState::illegalName:
        return "Illegal name";
    case RowState::nameTooLong:
        return "Name too long";
    case RowState::collision:
        return "Collision";
    case RowState::targetExists:
        return "Target exists";
    case RowState::targetOccupiedBySelection:
        return "Target is selected";
    }
    // Only a value outside the enumerators gets here; without a default case, compilers can warn
    // about a state lacking text.
    return "";
}

bool blocksExecution(RowState state) {
    // Compares declaration order, so a state inserted before `unchanged` would not block.
    return state > RowState::unchanged;
}

std::string nameTooLongReason(std::size_t nameMax) {
    return fmt::format("That name is longer than the {} bytes a name can have here.", nameMax);
}

} // namespace veltrip::BatchRename
