#pragma once

#include "VeltripCore/Destinations/FinderMenuContext.h"
#include "VeltripCore/Destinations/FinderMenuPlan.h"
#include "VeltripCore/Destinations/FinderMenuTopLevelItem.h"

#include <array>
#include <string>

// Which entries each file-manager menu offers for the facts of a click. The menu program renders the
// plan in order and puts a separator between neighbours of different groups.
namespace veltrip::FinderMenuPolicy {

enum class FinderMenuGroup { shelf, send, change, findCompare, copyOpen, recents, manage };

inline constexpr std::array<FinderMenuGroup, 7> allGroups = {
    FinderMenuGroup::shelf,       FinderMenuGroup::send,     FinderMenuGroup::change,
    FinderMenuGroup::findCompare, FinderMenuGroup::copyOpen, FinderMenuGroup::recents,
    FinderMenuGroup::manage,
};

// Always holds `shelf`; on every surface but the toolbar also the activity history and settings.
FinderMenuPlan plan(const FinderMenuContext& context);
FinderMenuGroup group(FinderMenuTopLevelItem item);
// "Compare These 2 Folders…" or "Compare Folders…".
std::string compareSyncTitle(bool isTwoFolderSelection);

} // namespace veltrip::FinderMenuPolicy
