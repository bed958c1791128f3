#pragma once

namespace veltrip {

// Permission to drive the file manager. `targetUnavailable`: it was not running, so nothing could
// be asked.
enum class AutomationPermissionStatus { granted, denied, notDetermined, targetUnavailable, unknown };

} // namespace veltrip
