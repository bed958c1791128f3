#include "VeltripCore/Rename/BatchRenameRowState.h"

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
    case RowState::collision:
        return "Collision";
    case RowState::targetExists:
        return "Target exists";
    case RowState::targetOccupiedBySelection:
        return "Target is selected";
    }
    return "";
}

bool blocksExecution(RowState state) {
    return state > RowState::unchanged;
}

} // namespace veltrip::BatchRename
