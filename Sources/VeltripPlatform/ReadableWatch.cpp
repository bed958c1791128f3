/*
 * Runs a thread that blocks in poll on both the caller's descriptor and an eventfd. The destructor
 * writes to the eventfd to end that wait, then joins the thread before closing it.
 */
#include "VeltripPlatform/ReadableWatch.h"

#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace veltrip {

ReadableWatch::ReadableWatch(int fd, std::function<void()> onReadable) : stop_(::eventfd(0, EFD_CLOEXEC)) {
    if (fd < 0 || stop_ < 0)
        return;
    thread_ = std::thread([fd, stop = stop_, onReadable = std::move(onReadable)] {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0)
                continue;
            // Looked at before the descriptor, so a stop that arrives together with data ends the
            // thread without another callback.
            if (fds[1].revents != 0)
                return;
            if ((fds[0].revents & POLLIN) && onReadable)
                onReadable();
        }
    });
}

ReadableWatch::~ReadableWatch() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(stop_, &one, sizeof one);
        thread_.join();
    }
    if (stop_ >= 0)
        ::close(stop_);
}

} // namespace veltrip
