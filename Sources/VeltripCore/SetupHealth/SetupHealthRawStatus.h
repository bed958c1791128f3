#pragma once

#include "VeltripCore/Foundation/FileManagerName.h"
#include "VeltripCore/SetupHealth/AutomationPermissionStatus.h"
#include "VeltripCore/SetupHealth/FinderSyncExtensionStatus.h"
#include "VeltripCore/SetupHealth/FullDiskAccessStatus.h"
#include "VeltripCore/SetupHealth/LaunchAtLoginStatus.h"

namespace veltrip {

// The probes' readings of the five integration points, and the file manager they concern.
struct SetupHealthRawStatus {
    FinderSyncExtensionStatus finderSync = FinderSyncExtensionStatus::unknown;
    bool accessibilityTrusted = false;
    FullDiskAccessStatus fullDiskAccess = FullDiskAccessStatus::unknown;
    AutomationPermissionStatus automation = AutomationPermissionStatus::unknown;
    LaunchAtLoginStatus launchAtLogin = LaunchAtLoginStatus::unknown;
    // The owner of the desktop's file-manager service, as the guidance names it.
    FileManagerName fileManager{};
    // Whether the file manager tells its folders in a way Veltrip can read, once set up.
    bool fileManagerTellsFolders = true;
    // The file manager takes its full-path title setting only when it starts again.
    bool titleSettingNeedsRestart = false;
    // The setting is on, yet no open window of the file manager is titled by it yet.
    bool openWindowsLackPaths = false;
    // A Wayland session: the file manager's windows, its folder and global shortcuts are out of reach.
    bool waylandSession = false;

    bool operator==(const SetupHealthRawStatus&) const = default;
};

} // namespace veltrip
