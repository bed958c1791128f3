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
    while (!done() && !deadline.hasExpired()) {
        if (eachTurn)
            eachTurn();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return done();
}

} // namespace veltrip::testing
