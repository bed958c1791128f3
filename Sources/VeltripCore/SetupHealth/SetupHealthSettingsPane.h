#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <optional>
#include <string_view>

namespace veltrip {

// A settings page that fixes an integration point. Its text is the settings deep link, which the
// runtime maps to what this desktop offers.
enum class SetupHealthSettingsPane {
    finderExtensions,
    accessibility,
    fullDiskAccess,
    automation,
    loginItems
};

std::string_view toString(SetupHealthSettingsPane pane);
template <> std::optional<SetupHealthSettingsPane> fromString<SetupHealthSettingsPane>(std::string_view text);

} // namespace veltrip
