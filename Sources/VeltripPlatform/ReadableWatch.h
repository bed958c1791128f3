#pragma once

#include <functional>
#include <thread>

namespace veltrip {

// A thread of its own that waits on one file descriptor and calls `onReadable` each time it can be
// read, until the watch goes. The descriptor stays the caller's to read and to close, after the watch.
class ReadableWatch {
public:
    ReadableWatch(int fd, std::function<void()> onReadable);
    ~ReadableWatch();
    ReadableWatch(const ReadableWatch&) = delete;
    ReadableWatch& operator=(const ReadableWatch&) = delete;

    bool watching() const { return thread_.joinable(); }

private:
    int stop_ = -1;
    std::thread thread_;
};

} // namespace veltrip
