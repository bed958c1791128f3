/*
 * Turns an entry state into a label for people or a lowercase key, and reads the key back.
 */
#include "VeltripCore/Archives/EntryState.h"

namespace veltrip::Archives {

std::string_view displayText(EntryState state) {
    switch (state) {
    case EntryState::new_:
        return "New";
    case EntryState::conflict:
        return "Conflict";
    case EntryState::refused:
        return "Refused";
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return "New";
}

} // namespace veltrip::Archives

namespace veltrip {

std::string_view toString(Archives::EntryState state) {
    switch (state) {
    case Archives::EntryState::new_:
        return "new";
    case Archives::EntryState::conflict:
        return "conflict";
    case Archives::EntryState::refused:
        return "refused";
    }
    return "new";
}

// The match is exact: "conflict" parses, while the label "Conflict" or an empty text gives
// nullopt. A new state needs its own line here as well as in toString.
template <> std::optional<Archives::EntryState> fromString<Archives::EntryState>(std::string_view text) {
    if (text == "new")
        return Archives::EntryState::new_;
    if (text == "conflict")
        return Archives::EntryState::conflict;
    if (text == "refused")
        return Archives::EntryState::refused;
    return std::nullopt;
}

} // namespace veltrip
