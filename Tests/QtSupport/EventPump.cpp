#include "EventPump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace veltrip::testing {

bool pumpUntil(const std::function<bool()>& done, int milliseconds, const std::function<void()>& eachTurn) {
    const QDeadlineTimer deadline(milliseconds);
    // Between events the loop sleeps, so that on a loaded machine the programs under test (the X
    // server, the window manager, the file manager) get the processor rather than a test spinning for
    // them; the wake-up looks again at what changes without an event of this thread (a hand-pumped
    // main queue, another thread's work).
    QTimer wake;
    wake.start(10);
    // The answer is the last look's: a condition that reads another process's state (the X server's)
    // can change between two looks, and a second look after the loop could deny what ended it.
    bool finished = done();
    while (!finished && !deadline.hasExpired()) {
        if (eachTurn)
            eachTurn();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        finished = done();
    }
    return finished;
}

} // namespace veltrip::testing
