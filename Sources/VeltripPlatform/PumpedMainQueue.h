#pragma once

#include "VeltripPlatform/MainQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace veltrip {

// A main queue without an event loop: work waits until the owning thread pumps it. Used by tests and
// by programs that have no Qt loop running.
class PumpedMainQueue final : public MainQueue {
public:
    PumpedMainQueue();

    void async(std::function<void()> work) override;
    void asyncAfter(std::chrono::milliseconds delay, std::function<void()> work) override;
    void sync(std::function<void()> work) override;
    bool isMainThread() const override;

    // Runs everything posted so far whose time has come, and what that posts in turn. Returns how many
    // items ran.
    int pump();
    // Pumps until `done` holds or the timeout passes; returns `done()`.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

private:
    std::thread::id owner_;
    std::mutex mutex_;
    std::condition_variable posted_;
    using Clock = std::chrono::steady_clock;
    struct Posted {
        Clock::time_point due;
        std::function<void()> work;
    };
    std::deque<Posted> pending_;

    // The first item posted whose time has come, or the end; under `mutex_`.
    std::deque<Posted>::iterator firstDue(Clock::time_point now);
};

} // namespace veltrip
