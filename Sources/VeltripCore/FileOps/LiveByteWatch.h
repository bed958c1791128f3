#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace veltrip::FileOpExecutor {

// Keeps the byte count moving while one large item is copied or moved: measures the destination in
// the background, first after `delay` seconds and then at four times the measurement's own duration
// (never less than `delay`), so measuring takes at most a fifth of the time.
class LiveByteWatch {
public:
    using Read = std::function<std::optional<std::int64_t>()>;
    using Report = std::function<void(std::int64_t bytes)>;

    // Starts polling at once.
    LiveByteWatch(double delay, Read read, Report report);
    // Stops and waits for the poller.
    ~LiveByteWatch();
    LiveByteWatch(const LiveByteWatch&) = delete;
    LiveByteWatch& operator=(const LiveByteWatch&) = delete;

    // Once this returns, `report` is never called again; a measurement under way is let finish.
    void stop();

private:
    void poll();

    double delay_;
    Read read_;
    Report report_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopped_ = false;
    bool woken_ = false;
    std::thread poller_;
};

} // namespace veltrip::FileOpExecutor
