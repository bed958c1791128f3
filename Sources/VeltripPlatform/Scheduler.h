#pragma once

#include <chrono>
#include <functional>

namespace veltrip {

// Runs work on the main thread after a delay. Policy code takes one so that tests drive time
// themselves (ManualScheduler) instead of sleeping; the app's is backed by its event loop.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual void after(std::chrono::milliseconds delay, std::function<void()> work) = 0;
};

} // namespace veltrip
