#pragma once

#include "VeltripPlatform/Scheduler.h"

#include <cstdint>
#include <map>
#include <utility>

namespace veltrip {

// A scheduler whose clock moves only when told to: work runs in `advance`, in the order it falls
// due (and in the order it was scheduled when due together).
class ManualScheduler final : public Scheduler {
public:
    void after(std::chrono::milliseconds delay, std::function<void()> work) override;

    // Moves the clock forward by `step`, running every item that falls due on the way, including
    // items that those schedule within the step.
    void advance(std::chrono::milliseconds step);
    std::chrono::milliseconds now() const { return now_; }
    std::size_t pendingCount() const { return pending_.size(); }

private:
    std::chrono::milliseconds now_{0};
    std::uint64_t sequence_ = 0;
    std::map<std::pair<std::chrono::milliseconds, std::uint64_t>, std::function<void()>> pending_;
};

} // namespace veltrip
