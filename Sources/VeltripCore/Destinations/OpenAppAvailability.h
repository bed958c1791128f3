#pragma once

#include "VeltripCore/Destinations/OpenAppKind.h"

#include <optional>
#include <string>
#include <string_view>

namespace veltrip {

// Which open-in tools the menu may offer. Published by the app, read by the menu program.
struct OpenAppAvailability {
    bool terminal = false;
    bool iterm = false;
    bool editor = false;

    static constexpr OpenAppAvailability conservativeDefault() { return {true, false, false}; }

    bool contains(OpenAppKind kind) const;
    // {"terminal":true,"iterm":false,"editor":false}
    std::string jsonData() const;
    // All three members must be present and Boolean.
    static std::optional<OpenAppAvailability> fromJSONData(std::string_view bytes);

    bool operator==(const OpenAppAvailability&) const = default;
};

} // namespace veltrip
