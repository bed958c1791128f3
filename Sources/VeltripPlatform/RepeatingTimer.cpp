/*
 * Builds a repeating timer from one-shot scheduler calls: each round runs the tick, then asks for
 * the next.
 */
#include "VeltripPlatform/RepeatingTimer.h"

namespace veltrip {

void RepeatingTimer::start(std::chrono::milliseconds firstDelay, std::chrono::milliseconds interval,
                           std::function<void()> tick) {
    state_ = std::make_shared<State>(State{interval, std::move(tick)});
    schedule(scheduler_, state_, firstDelay);
}

void RepeatingTimer::stop() {
    state_.reset();
}

void RepeatingTimer::schedule(Scheduler& scheduler, const std::shared_ptr<State>& state,
                              std::chrono::milliseconds delay) {
    // `this` is not captured, so a round that comes due after the timer is destroyed does not
    // touch it.
    scheduler.after(delay, [&scheduler, weak = std::weak_ptr<State>(state)] {
        auto current = weak.lock();
        if (!current)
            return;
        // The tick may stop the timer or start it over; then this round ends here.
        auto tick = current->tick;
        // The next delay starts after this returns: a 200 ms tick with a 1000 ms interval runs
        // about every 1200 ms.
        tick();
        if (weak.lock() == current)
            schedule(scheduler, current, current->interval);
    });
}

} // namespace veltrip
