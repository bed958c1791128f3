#include "VeltripPlatform/PumpedMainQueue.h"

#include <future>

namespace veltrip {

PumpedMainQueue::PumpedMainQueue() : owner_(std::this_thread::get_id()) {}

void PumpedMainQueue::async(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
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

int PumpedMainQueue::pump() {
    int ran = 0;
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty())
                return ran;
            next = std::move(pending_.front());
            pending_.pop_front();
        }
        next();
        ++ran;
    }
}

bool PumpedMainQueue::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pump();
        if (done())
            return true;
        std::unique_lock lock(mutex_);
        if (!posted_.wait_until(lock, deadline, [&] { return !pending_.empty(); }))
            return done();
    }
}

} // namespace veltrip
