#pragma once

#include <string_view>

// How long the result notice stays up: long enough to read what it says, longer still when it offers
// an Undo the user may want to reach for.
namespace veltrip::ResultHUDTiming {

inline constexpr double charactersPerSecond = 18;
inline constexpr double glanceSeconds = 1;
inline constexpr double plainFloor = 4;
inline constexpr double plainCeiling = 10;
inline constexpr double undoFloor = 8;
inline constexpr double undoCeiling = 15;

// Seconds before the notice dismisses itself. Pass the texts exactly as shown (the detail with any
// receipt clause appended); `hasUndo` is true whenever the notice carries an action button.
double dismissDelay(std::string_view title, std::string_view detail, bool hasUndo);

} // namespace veltrip::ResultHUDTiming
