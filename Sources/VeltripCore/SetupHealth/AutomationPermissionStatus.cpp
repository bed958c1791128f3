/*
 * Maps each permission status to its fixed case name for log lines.
 */
#include "VeltripCore/SetupHealth/AutomationPermissionStatus.h"

namespace veltrip {

std::string_view toString(AutomationPermissionStatus status) {
    switch (status) {
    case AutomationPermissionStatus::granted:
        return "granted";
    case AutomationPermissionStatus::denied:
        return "denied";
    case AutomationPermissionStatus::notDetermined:
        return "notDetermined";
    case AutomationPermissionStatus::targetUnavailable:
        return "targetUnavailable";
    case AutomationPermissionStatus::unknown:
        return "unknown";
    }
    // A value outside the enumerators, from a cast for instance, reads as "unknown" too, so the
    // function always returns a text.
    return "unknown";
}

} // namespace veltrip
