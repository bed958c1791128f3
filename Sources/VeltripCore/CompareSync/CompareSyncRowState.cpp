/*
 * Gives each comparison state two fixed texts, one for use as a key and one for display.
 */
#include "VeltripCore/CompareSync/CompareSyncRowState.h"

namespace veltrip::CompareSync {

std::string_view toString(RowState state) {
    switch (state) {
    case RowState::newItem:
        // The one text that differs from its enumerator, as new is a C++ keyword.
        return "new";
    case RowState::changed:
        return "changed";
    case RowState::same:
        return "same";
    case RowState::missing:
        return "missing";
    case RowState::typeMismatch:
        return "typeMismatch";
    }
    // Only a value outside the enum gets here, and it reads as same.
    return "same";
}

std::string_view displayText(RowState state) {
    switch (state) {
    case RowState::newItem:
        return "New";
    case RowState::changed:
        return "Changed";
    case RowState::same:
        return "Same";
    case RowState::missing:
        return "Missing";
    case RowState::typeMismatch:
        return "Type mismatch";
    }
    return "Same";
}

} // namespace veltrip::CompareSync
