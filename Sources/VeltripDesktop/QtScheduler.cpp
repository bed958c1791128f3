/*
 * Runs delayed work on context_'s thread; destroying context_ drops pending work.
 */
#include "VeltripDesktop/QtScheduler.h"

#include <QTimer>

namespace veltrip {

void QtScheduler::after(std::chrono::milliseconds delay, std::function<void()> work) {
    QTimer::singleShot(delay, &context_, std::move(work));
}

} // namespace veltrip
