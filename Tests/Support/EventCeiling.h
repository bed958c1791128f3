#pragma once

#include <chrono>

namespace veltrip::testing {

// How long a test waits for an event it needs (a window mapped, a property changed, a file written, a
// program's answer) before it calls the event lost. A test ends as soon as the event comes, so the
// bound only has to hold on a heavily loaded machine, a hundred runnable processes on eight cores,
// where starting the file manager and loading its first window take tens of seconds; two such waits
// that fail still end within the suite's per-test timeout.
constexpr std::chrono::milliseconds eventCeiling{120'000};
constexpr int eventCeilingMilliseconds = static_cast<int>(eventCeiling.count());

} // namespace veltrip::testing
