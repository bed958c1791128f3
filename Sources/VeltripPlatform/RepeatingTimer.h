#pragma once

#include "VeltripPlatform/Scheduler.h"

#include <chrono>
#include <functional>
#include <memory>

namespace veltrip {

// A timer that fires again and again on a scheduler until it is stopped or destroyed. Stopping it
// from inside its own tick is safe; a tick already scheduled then does nothing.
class RepeatingTimer {
public:
    explicit RepeatingTimer(Scheduler& scheduler) : scheduler_(scheduler) {}
    ~RepeatingTimer() { stop(); }
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    // First fires `firstDelay` from now, then every `interval`; a running timer starts over.
    void start(std::chrono::milliseconds firstDelay, std::chrono::milliseconds interval,
               std::function<void()> tick);
    void stop();
    bool isRunning() const { return state_ != nullptr; }

private:
    struct State {
        std::chrono::milliseconds interval;
        std::function<void()> tick;
    };
    static void schedule(Scheduler& scheduler, const std::shared_ptr<State>& state,
                         std::chrono::milliseconds delay);

    Scheduler& scheduler_;
    // Scheduled ticks hold this weakly: replacing or dropping it ends them.
    std::shared_ptr<State> state_;
};

} // namespace veltrip
