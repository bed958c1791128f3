#pragma once

#include <optional>
#include <string>
#include <vector>

// The identifiers the app and the menu program share and the folders both use.
//
// The app-group container is $XDG_DATA_HOME/<appGroupID>. Setting VELTRIP_NO_GROUP_CONTAINER to a
// non-empty value makes it unavailable, which is how the fall-backs below are reached (and tested).
namespace veltrip::SharedPaths {

inline constexpr const char* appGroupID = "R3XW7QD2KP.group.com.olvane.veltrip";
inline constexpr const char* darwinDoorbell = "com.olvane.veltrip.doorbell";
inline constexpr const char* appBundleID = "com.olvane.veltrip";
inline constexpr const char* extensionBundleID = "com.olvane.veltrip.Extension";

// None when the group container is unavailable.
std::optional<std::string> appGroupContainerDir();

// $XDG_DATA_HOME/Veltrip: the app's support folder (log, history, Shelf).
std::string appSupportDir();
std::optional<std::string> appGroupQueueDir();
std::string extensionWriteQueueDir();
// The menu program's own container seen from inside and from the app: the same folder, so the two
// fall-backs pair up when there is no group container.
std::string extensionOwnQueueDirFromInside();
std::string extensionOwnQueueDirFromApp();
std::vector<std::string> appReadQueueDirs();

} // namespace veltrip::SharedPaths
