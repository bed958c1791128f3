#pragma once

#include "VeltripCore/SetupHealth/AutomationPermissionStatus.h"
#include "VeltripCore/SetupHealth/FinderSyncExtensionStatus.h"
#include "VeltripCore/SetupHealth/FullDiskAccessStatus.h"
#include "VeltripCore/SetupHealth/LaunchAtLoginStatus.h"

namespace veltrip {

// The probes' readings of the five integration points.
struct SetupHealthRawStatus {
    FinderSyncExtensionStatus finderSync = FinderSyncExtensionStatus::unknown;
    bool accessibilityTrusted = false;
    FullDiskAccessStatus fullDiskAccess = FullDiskAccessStatus::unknown;
    AutomationPermissionStatus automation = AutomationPermissionStatus::unknown;
    LaunchAtLoginStatus launchAtLogin = LaunchAtLoginStatus::unknown;

    bool operator==(const SetupHealthRawStatus&) const = default;
};

} // namespace veltrip
