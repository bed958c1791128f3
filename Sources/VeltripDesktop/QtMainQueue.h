#pragma once

#include "VeltripPlatform/MainQueue.h"

#include <QObject>

namespace veltrip {

// The main queue of a Qt program: work is posted into the event loop of the thread that made it.
class QtMainQueue final : public MainQueue {
public:
    QtMainQueue();

    void async(std::function<void()> work) override;
    void asyncAfter(std::chrono::milliseconds delay, std::function<void()> work) override;
    void sync(std::function<void()> work) override;
    bool isMainThread() const override;

private:
    QObject context_;
};

} // namespace veltrip
