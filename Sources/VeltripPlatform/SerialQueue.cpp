/*
 * Runs posted work on one worker thread. Posting appends under the mutex and wakes the worker,
 * which takes items from the front and runs them with the mutex released, so an item may itself
 * post more.
 */
#include "VeltripPlatform/SerialQueue.h"

#include <pthread.h>

namespace veltrip {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
    worker_ = std::thread([this] { run(); });
    // Thread names are capped at 15 bytes; the tail of the label is the telling part.
    std::string shortName = label_.size() > 15 ? label_.substr(label_.size() - 15) : label_;
    pthread_setname_np(worker_.native_handle(), shortName.c_str());
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void SerialQueue::async(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
    }
    changed_.notify_all();
}

bool SerialQueue::busy() const {
    std::lock_guard lock(mutex_);
    return running_ || !pending_.empty();
}

void SerialQueue::run() {
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
            // The wait ends with an empty queue only when stopping; while items remain the loop
            // goes on, which drains the queue on destruction.
            if (pending_.empty())
                return;
            next = std::move(pending_.front());
            pending_.pop_front();
            // Set under the same lock as the pop, so busy() cannot miss an item between waiting
            // and running.
            running_ = true;
        }
        next();
        std::lock_guard lock(mutex_);
        running_ = false;
    }
}

} // namespace veltrip
