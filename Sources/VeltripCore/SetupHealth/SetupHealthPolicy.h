#pragma once

#include "VeltripCore/SetupHealth/SetupHealthRawStatus.h"
#include "VeltripCore/SetupHealth/SetupHealthSnapshot.h"

#include <string>
#include <string_view>

// Turns the probes' readings into the rows of the setup check, with guidance worded for the
// settings layout of the given system major version.
namespace veltrip::SetupHealthPolicy {

// Five items, always in requirement order. `appFolder` names the folder the app is installed in.
SetupHealthSnapshot snapshot(const SetupHealthRawStatus& raw, int osMajor, std::string_view appFolder);

// The settings page that holds login items.
std::string loginItemsPageName(int osMajor);

} // namespace veltrip::SetupHealthPolicy
