/*
 * Reading of the autostart entry, which picks the launch row's wording and button.
 */
#pragma once

namespace veltrip {

enum class LaunchAtLoginStatus { enabled, notRegistered, requiresApproval, notFound, unknown };

} // namespace veltrip
