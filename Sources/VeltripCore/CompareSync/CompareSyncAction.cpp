/*
 * Gives each action two fixed texts, one spelled like the enumerator and one for display.
 */
#include "VeltripCore/CompareSync/CompareSyncAction.h"

namespace veltrip::CompareSync {

std::string_view toString(Action action) {
    switch (action) {
    case Action::copyNew:
        return "copyNew";
    case Action::update:
        return "update";
    case Action::none:
        return "none";
    }
    // Reached only by a value outside the enum, which reads as none.
    return "none";
}

std::string_view displayText(Action action) {
    switch (action) {
    case Action::copyNew:
        return "Copy";
    case Action::update:
        return "Update";
    case Action::none:
        return "-";
    }
    return "-";
}

} // namespace veltrip::CompareSync
