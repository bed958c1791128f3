/*
 * Takes work from any thread and runs it on the thread that pumps. Posting appends an item with
 * its due time under the mutex and wakes a waiting pumpUntil; pump takes due items out one at a
 * time. The thread that constructs the queue counts as the main thread, so that is the one that
 * has to pump.
 */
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
    // The captured references stay valid because the caller waits until the work has run, which
    // needs the owner to pump meanwhile.
    async([&] {
        work();
        finished.set_value();
    });
    done.wait();
}

bool PumpedMainQueue::isMainThread() const {
    return std::this_thread::get_id() == owner_;
}

// The caller holds the mutex. Posting order decides among due items: one posted first and due at 5
// ms runs before one due at 0 ms when both are pumped at 10 ms.
std::deque<PumpedMainQueue::Posted>::iterator PumpedMainQueue::firstDue(Clock::time_point now) {
    return std::find_if(pending_.begin(), pending_.end(),
                        [now](const Posted& posted) { return posted.due <= now; });
}

int PumpedMainQueue::pump() {
    int ran = 0;
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(mutex_);
            const auto due = firstDue(Clock::now());
            if (due == pending_.end())
                return ran;
            // Moved out here and run after the lock is released, so the work may post again.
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
        if (!posted_.wait_until(lock, wake, [&] { return firstDue(Clock::now()) != pending_.end(); }) &&
            Clock::now() >= deadline) {
            // done runs without the lock, so it may use the queue.
            lock.unlock();
            return done();
        }
    }
}

} // namespace veltrip
