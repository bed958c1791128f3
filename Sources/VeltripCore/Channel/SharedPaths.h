#pragma once

#include <optional>
#include <string>
#include <vector>

// The identifiers the app and the menu program share and the folders both use.
//
// The app-group container is $XDG_DATA_HOME/veltrip and the group's settings suite "settings"
// ($XDG_CONFIG_HOME/veltrip/settings.json): names a user can read. Older versions named both after
// the group identifier; `LegacyNames` moves what they left over. Setting VELTRIP_NO_GROUP_CONTAINER
// to a non-empty value makes the container unavailable, which is how the fall-backs below are
// reached (and tested).
namespace veltrip::SharedPaths {

inline constexpr const char* appGroupID = "R3XW7QD2KP.group.com.olvane.veltrip";
inline constexpr const char* groupContainerName = "veltrip";
inline constexpr const char* groupSettingsSuite = "settings";
inline constexpr const char* darwinDoorbell = "com.olvane.veltrip.doorbell";
inline constexpr const char* appBundleID = "com.olvane.veltrip";
inline constexpr const char* extensionBundleID = "com.olvane.veltrip.Extension";

// None when the group container is unavailable.
std::optional<std::string> appGroupContainerDir();
// Where older versions kept the container: $XDG_DATA_HOME/<appGroupID>.
std::string legacyGroupContainerDir();

// $XDG_DATA_HOME/Veltrip: the app's support folder (log, history, Shelf).
std::string appSupportDir();
std::optional<std::string> appGroupQueueDir();
std::string legacyGroupQueueDir();
// The group queue; while only an older version's container is there (its agent may still be the
// one running, and the next agent moves it over), that one's queue.
std::string extensionWriteQueueDir();
// The menu program's own container seen from inside and from the app: the same folder, so the two
// fall-backs pair up when there is no group container.
std::string extensionOwnQueueDirFromInside();
std::string extensionOwnQueueDirFromApp();
// The group queue first, then the older versions' one, where a menu program of an older version
// still writes; without a group container, the menu program's own.
std::vector<std::string> appReadQueueDirs();

} // namespace veltrip::SharedPaths
