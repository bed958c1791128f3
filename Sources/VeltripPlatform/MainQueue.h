#pragma once

#include <chrono>
#include <functional>

namespace veltrip {

// The thread that runs the UI and command dispatch. In the app it posts into the Qt event loop; in
// tests a pump the test drives. Core code receives one so it never touches Qt.
class MainQueue {
public:
    virtual ~MainQueue() = default;
    virtual void async(std::function<void()> work) = 0;
    // Runs `work` on the main thread once `delay` has passed; may be called from any thread.
    virtual void asyncAfter(std::chrono::milliseconds delay, std::function<void()> work) = 0;
    // Runs `work` on the main thread and waits for it; runs it at once when called on the main thread.
    virtual void sync(std::function<void()> work) = 0;
    virtual bool isMainThread() const = 0;
};

} // namespace veltrip
