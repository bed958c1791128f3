#pragma once

#include "VeltripPlatform/Scheduler.h"

#include <QObject>

namespace veltrip {

// Delays on the Qt event loop of the thread that made the scheduler.
class QtScheduler final : public Scheduler {
public:
    void after(std::chrono::milliseconds delay, std::function<void()> work) override;

private:
    QObject context_;
};

} // namespace veltrip
