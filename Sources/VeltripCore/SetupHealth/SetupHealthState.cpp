/*
 * Turns setup states into fixed texts and back, with parsing built on the printing function so
 * that both directions share one spelling.
 */
#include "VeltripCore/SetupHealth/SetupHealthState.h"

namespace veltrip {

std::string_view toString(SetupHealthState state) {
    switch (state) {
    case SetupHealthState::ready:
        return "ready";
    case SetupHealthState::needsAction:
        return "needsAction";
    case SetupHealthState::review:
        return "review";
    case SetupHealthState::unavailable:
        return "unavailable";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "";
}

template <> std::optional<SetupHealthState> fromString<SetupHealthState>(std::string_view text) {
    // The match is exact, letter case included; a state left out of this list would print but not
    // parse.
    for (const auto state : {SetupHealthState::ready, SetupHealthState::needsAction, SetupHealthState::review,
                             SetupHealthState::unavailable})
        if (toString(state) == text)
            return state;
    return std::nullopt;
}

} // namespace veltrip
