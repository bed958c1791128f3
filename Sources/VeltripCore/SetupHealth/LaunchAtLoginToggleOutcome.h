#pragma once

#include <string>

namespace veltrip {

// What switching the login item did. `requiresApproval`: registered, but kept off until the user
// approves it; `failed` carries the system's reason, shown as an alert's detail.
struct LaunchAtLoginToggleOutcome {
    enum class Kind { ok, requiresApproval, failed };

    Kind kind = Kind::ok;
    std::string message; // only for `failed`

    static LaunchAtLoginToggleOutcome ok() { return {Kind::ok, {}}; }
    static LaunchAtLoginToggleOutcome requiresApproval() { return {Kind::requiresApproval, {}}; }
    static LaunchAtLoginToggleOutcome failed(std::string message) {
        return {Kind::failed, std::move(message)};
    }

    bool operator==(const LaunchAtLoginToggleOutcome&) const = default;
};

} // namespace veltrip
