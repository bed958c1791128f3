/*
 * Gives the English label for a row's state, falling back to "Filtered" for a value outside the
 * enumerators.
 */
#include "VeltripCore/SmartSelect/SmartSelectRowState.h"

namespace veltrip::SmartSelect {

std::string_view displayText(RowState state) {
    switch (state) {
    case RowState::matched:
        return "Matched";
    case RowState::filtered:
        return "Filtered";
    case RowState::missing:
        return "Missing";
    case RowState::invalidRegex:
        return "Invalid regex";
    }
    return "Filtered";
}

} // namespace veltrip::SmartSelect
