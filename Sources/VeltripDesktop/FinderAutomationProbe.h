#pragma once

#include "VeltripCore/SetupHealth/AutomationPermissionStatus.h"

// Whether the app may drive the file manager: the owner of org.freedesktop.FileManager1 on the
// session bus, asked without starting one. Nothing here asks the user, so a question either gets
// an answer or a refusal. Any thread; at most about a second per bus call.
namespace veltrip::FinderAutomationProbe {

// No owner: targetUnavailable; an answer to a read of its open windows: granted; an AccessDenied
// error: denied; anything else (no bus, a timeout, another error): unknown.
AutomationPermissionStatus status();

} // namespace veltrip::FinderAutomationProbe
