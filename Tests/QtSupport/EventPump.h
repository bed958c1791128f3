#pragma once

#include "EventCeiling.h"

#include <functional>

namespace veltrip::testing {

// Turns the window system's events, and `eachTurn` when given (an app's hand-pumped main queue),
// until `done` holds or `milliseconds` have passed; answers `done()`.
bool pumpUntil(const std::function<bool()>& done, int milliseconds = eventCeilingMilliseconds,
               const std::function<void()>& eachTurn = {});

} // namespace veltrip::testing
