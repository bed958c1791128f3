#pragma once

#include "VeltripCore/Foundation/FileManagerName.h"
#include "VeltripCore/SetupHealth/SetupHealthRawStatus.h"
#include "VeltripCore/SetupHealth/SetupHealthSnapshot.h"

#include <string>

// Turns the probes' readings into the rows of the setup check, with guidance that says what each
// row checks on this desktop and what its button does here.
namespace veltrip::SetupHealthPolicy {

// The buttons' titles. "Enable" is the one action the app performs itself.
inline const std::string installMenusAction = "Install Menus";
inline const std::string checkWindowManagerAction = "Check Window Manager";
inline const std::string showFolderAction = "Show Folder";
inline const std::string showAutostartFolderAction = "Show Autostart Folder";
inline const std::string enableAction = "Enable";
// Starts the file manager and turns on what lets the app read its folders.
std::string setUpFileManagerAction(const FileManagerName& fileManager);

// Five items, always in requirement order, naming the file manager of the readings.
SetupHealthSnapshot snapshot(const SetupHealthRawStatus& raw);

} // namespace veltrip::SetupHealthPolicy
