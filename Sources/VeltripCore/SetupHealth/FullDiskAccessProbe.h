#pragma once

#include "VeltripCore/SetupHealth/FullDiskAccessStatus.h"

#include <optional>
#include <string>
#include <vector>

// Whether the app may read the user's own folders: a confined app (a sandbox profile, a container)
// is refused there while an ordinary one is not.
namespace veltrip::FullDiskAccessProbe {

// The first of `folders` that is there and can be listed decides: listed is granted, refused for
// want of permission is denied. Folders that are missing, not folders or fail for another reason
// are passed over; when none decides, unknown.
FullDiskAccessStatus status(const std::vector<std::string>& folders);
// The folder that decided `denied`; none when the folders decide otherwise.
std::optional<std::string> firstRefused(const std::vector<std::string>& folders);
// The user's Documents, Desktop and Download folders, in that order.
std::vector<std::string> userFolders();
// EACCES or EPERM.
bool isPermissionDenied(int errorNumber);

} // namespace veltrip::FullDiskAccessProbe
