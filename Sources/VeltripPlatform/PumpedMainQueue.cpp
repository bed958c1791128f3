#include "VeltripPlatform/PumpedMainQueue.h"

#include <algorithm>
#include <future>

namespace veltrip {

PumpedMainQueue::PumpedMainQueue() : owner_(std::this_thread::get_id()) {}

void PumpedMainQueue::async(std::function<void()> work) {
    asyncAfter(std::chrono::milliseconds(0), std::move(work));
}

void PumpedMainQueue::asyncAfter(std::chrono::milliseconds delay, std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back({Clock::now() + delay, std::move(work)});
    }
    posted_.notify_all();
}

void PumpedMainQueue::sync(std::function<void()> work) {
    if (isMainThread()) {
        work();
        return;
    }
    std::promise<void> finished;
    auto done = finished.get_future();
    async([&] {
        work();
        finished.set_value();
    });
    done.wait();
}

bool PumpedMainQueue::isMainThread() const {
    return std::this_thread::get_id() == owner_;
}

bool PumpedMainQueue::hasDue(Clock::time_point now) const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [now](const Posted& posted) { return posted.due <= now; });
}

int PumpedMainQueue::pump() {
    int ran = 0;
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(mutex_);
            const auto now = Clock::now();
            const auto due = std::find_if(pending_.begin(), pending_.end(),
                                          [now](const Posted& posted) { return posted.due <= now; });
            if (due == pending_.end())
                return ran;
            next = std::move(due->work);
            pending_.erase(due);
        }
        next();
        ++ran;
    }
}

bool PumpedMainQueue::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        pump();
        if (done())
            return true;
        std::unique_lock lock(mutex_);
        // Wake for what is posted meanwhile, or when the first delayed item falls due.
        auto wake = deadline;
        for (const auto& posted : pending_)
            wake = std::min(wake, posted.due);
        if (!posted_.wait_until(lock, wake, [&] { return hasDue(Clock::now()); }) &&
            Clock::now() >= deadline) {
            lock.unlock();
            return done();
        }
    }
}

} // namespace veltrip
