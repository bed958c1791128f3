#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace veltrip::FileOpExecutor {

// Keeps the byte count moving while one large item is copied or moved: measures the destination in
// the background, first after `delay` seconds and then at four times the measurement's own duration
// (never less than `delay`), so measuring takes at most a fifth of the time.
//
// Every watch's loop runs on one worker thread the process shares, so an item never waits for a
// thread to start or for a measurement to end: stopping only marks the watch stopped.
class LiveByteWatch {
public:
    using Read = std::function<std::optional<std::int64_t>()>;
    using Report = std::function<void(std::int64_t bytes)>;

    // Starts polling at once. `read` runs on the worker, maybe after the watch is stopped and gone,
    // so it must own what it reads; `report` is only called before `stop()` returns.
    LiveByteWatch(double delay, Read read, Report report);
    // Stops, as `stop()` does.
    ~LiveByteWatch();
    LiveByteWatch(const LiveByteWatch&) = delete;
    LiveByteWatch& operator=(const LiveByteWatch&) = delete;

    // Once this returns, `report` is never called again. Waits only for a report under way, never for
    // a measurement; the worker drops the watch when its measurement ends.
    void stop();

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace veltrip::FileOpExecutor
