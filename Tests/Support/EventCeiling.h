#pragma once

#include <chrono>

namespace veltrip::testing {

// How long a test waits for an event it needs (a window mapped, a property changed, a file written, a
// program's answer) before it calls the event lost. A test ends as soon as the event comes, so the
// bound only has to hold on a heavily loaded machine, a hundred runnable processes on eight cores,
// where starting the file manager and loading its first window take tens of seconds; several such
// waits that fail still end well within a suite's timeout (Tests/SuiteTests.cmake).
constexpr std::chrono::milliseconds eventCeiling{120'000};
constexpr int eventCeilingMilliseconds = static_cast<int>(eventCeiling.count());

// How long a program the test started has to end once it is asked to (SIGTERM): the agent ends its
// running job as Cancel does and writes what it did, which takes it a few seconds on that loaded
// machine. One that is still there is killed and the test fails, so that a program deaf to the
// request fails its suite in minutes instead of holding it until the suite's timeout.
constexpr std::chrono::milliseconds endCeiling{30'000};

} // namespace veltrip::testing
