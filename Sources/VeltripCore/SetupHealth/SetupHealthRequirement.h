#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <array>
#include <optional>
#include <string_view>

namespace veltrip {

// One of the integration points the app depends on, in the order the check shows them.
enum class SetupHealthRequirement {
    finderSyncExtension,
    accessibility,
    fullDiskAccess,
    automation,
    launchAtLogin
};

inline constexpr std::array<SetupHealthRequirement, 5> allSetupHealthRequirements = {
    SetupHealthRequirement::finderSyncExtension, SetupHealthRequirement::accessibility,
    SetupHealthRequirement::fullDiskAccess, SetupHealthRequirement::automation,
    SetupHealthRequirement::launchAtLogin};

std::string_view title(SetupHealthRequirement requirement);
std::string_view toString(SetupHealthRequirement requirement);
template <> std::optional<SetupHealthRequirement> fromString<SetupHealthRequirement>(std::string_view text);

} // namespace veltrip
