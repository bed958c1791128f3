#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace veltrip {

// One worker thread running work items one at a time, first in first out.
class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    // Finishes the work already queued, then stops the worker.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }
    void async(std::function<void()> work);
    // True while an item runs or waits.
    bool busy() const;
    bool isCurrentThread() const { return std::this_thread::get_id() == worker_.get_id(); }

private:
    void run();

    std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> pending_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace veltrip
