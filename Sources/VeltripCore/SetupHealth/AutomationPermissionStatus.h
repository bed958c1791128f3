#pragma once

#include <string_view>

namespace veltrip {

// Permission to drive the file manager. `targetUnavailable`: it was not running, so nothing could
// be asked.
enum class AutomationPermissionStatus { granted, denied, notDetermined, targetUnavailable, unknown };

// The case name, as log lines print it.
std::string_view toString(AutomationPermissionStatus status);

} // namespace veltrip
