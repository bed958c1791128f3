#include "VeltripCore/FileOps/LiveByteWatch.h"

#include <chrono>

namespace veltrip::FileOpExecutor {

LiveByteWatch::LiveByteWatch(double delay, Read read, Report report)
    : delay_(delay), read_(std::move(read)), report_(std::move(report)) {
    poller_ = std::thread([this] { poll(); });
}

LiveByteWatch::~LiveByteWatch() {
    stop();
}

void LiveByteWatch::stop() {
    {
        std::lock_guard guard(lock_);
        stopped_ = true;
        woken_ = true;
    }
    wake_.notify_one();
    if (poller_.joinable())
        poller_.join();
}

void LiveByteWatch::poll() {
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double> wait(delay_);
    for (;;) {
        {
            std::unique_lock guard(lock_);
            auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(wait);
            if (wake_.wait_until(guard, deadline, [this] { return woken_; }))
                return;
        }
        auto started = Clock::now();
        std::optional<std::int64_t> bytes = read_();
        std::chrono::duration<double> elapsed = Clock::now() - started;

        std::lock_guard guard(lock_);
        wait = 4 * elapsed.count() >= delay_ ? 4 * elapsed : std::chrono::duration<double>(delay_);
        if (bytes && !stopped_)
            report_(*bytes);
        if (stopped_)
            return;
    }
}

} // namespace veltrip::FileOpExecutor
