#include "VeltripCore/Archives/EntryState.h"

namespace veltrip::Archives {

std::string_view displayText(EntryState state) {
    return state == EntryState::new_ ? "New" : "Conflict";
}

} // namespace veltrip::Archives

namespace veltrip {

std::string_view toString(Archives::EntryState state) {
    return state == Archives::EntryState::new_ ? "new" : "conflict";
}

template <> std::optional<Archives::EntryState> fromString<Archives::EntryState>(std::string_view text) {
    if (text == "new")
        return Archives::EntryState::new_;
    if (text == "conflict")
        return Archives::EntryState::conflict;
    return std::nullopt;
}

} // namespace veltrip
