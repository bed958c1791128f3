#include "VeltripCore/FileOps/LiveByteWatch.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace veltrip::FileOpExecutor {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

struct LiveByteWatch::State {
    double delay = 0;
    Read read;
    // Guards `stopped` and `report`; held while reporting, never while measuring.
    std::mutex lock;
    bool stopped = false;
    Report report;
};

namespace {

// The one thread that runs every watch's loop: it sleeps until the earliest watch is due, measures
// it, and books its next turn. Created on first use and kept for the process.
class Worker {
public:
    static Worker& shared() {
        // Never destroyed: a job may still stop a watch while the process exits.
        static Worker* worker = new Worker;
        return *worker;
    }

    // A job of many small items starts and stops a watch for each: the worker is woken only when the
    // new turn comes before the one it sleeps towards, and a stopped watch simply leaves the list the
    // next time the worker looks at it.
    void add(std::shared_ptr<LiveByteWatch::State> state) {
        const auto due = Clock::now() + seconds(state->delay);
        bool earlier = false;
        {
            std::lock_guard guard(lock_);
            turns_.push_back({due, std::move(state)});
            earlier = due < wakesAt_;
        }
        if (earlier)
            changed_.notify_one();
    }

private:
    struct Turn {
        Clock::time_point due;
        std::shared_ptr<LiveByteWatch::State> state;
    };

    Worker() {
        std::thread([this] { run(); }).detach();
    }

    static Clock::duration seconds(double value) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(value));
    }

    static bool isStopped(LiveByteWatch::State& state) {
        std::lock_guard guard(state.lock);
        return state.stopped;
    }

    void run() {
        std::unique_lock guard(lock_);
        for (;;) {
            std::erase_if(turns_, [](const Turn& turn) { return isStopped(*turn.state); });
            if (turns_.empty()) {
                wakesAt_ = Clock::time_point::max();
                changed_.wait(guard);
                wakesAt_ = Clock::time_point::min();
                continue;
            }
            auto next = turns_.begin();
            for (auto turn = turns_.begin(); turn != turns_.end(); ++turn) {
                if (turn->due < next->due)
                    next = turn;
            }
            // A copy: the list may grow, and move its turns, while the lock is let go.
            if (const auto due = next->due; Clock::now() < due) {
                wakesAt_ = due;
                changed_.wait_until(guard, due);
                wakesAt_ = Clock::time_point::min();
                continue;
            }
            Turn turn = std::move(*next);
            turns_.erase(next);
            guard.unlock();
            if (auto due = measure(*turn.state)) {
                guard.lock();
                turns_.push_back({*due, std::move(turn.state)});
            } else {
                turn.state.reset();
                guard.lock();
            }
        }
    }

    // One measurement; when the watch goes on, the time of its next one.
    static std::optional<Clock::time_point> measure(LiveByteWatch::State& state) {
        const auto started = Clock::now();
        const std::optional<std::int64_t> bytes = state.read();
        const auto finished = Clock::now();
        const double elapsed = std::chrono::duration<double>(finished - started).count();

        std::lock_guard guard(state.lock);
        if (state.stopped)
            return std::nullopt;
        if (bytes)
            state.report(*bytes);
        const double wait = 4 * elapsed >= state.delay ? 4 * elapsed : state.delay;
        return finished + seconds(wait);
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Turn> turns_;
    // When the worker next looks at the list by itself; the earliest time while it is awake.
    Clock::time_point wakesAt_ = Clock::time_point::min();
};

} // namespace

LiveByteWatch::LiveByteWatch(double delay, Read read, Report report) : state_(std::make_shared<State>()) {
    state_->delay = delay;
    state_->read = std::move(read);
    state_->report = std::move(report);
    Worker::shared().add(state_);
}

LiveByteWatch::~LiveByteWatch() {
    stop();
}

void LiveByteWatch::stop() {
    {
        std::lock_guard guard(state_->lock);
        if (state_->stopped)
            return;
        state_->stopped = true;
        // Whatever the report reaches belongs to the job, which goes on without the watch.
        state_->report = nullptr;
    }
}

} // namespace veltrip::FileOpExecutor
