/*
 * Waits for a condition by running Qt events until it holds or time runs out, testing it once more
 * at the end.
 */
#include "EventPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace veltrip::testing {

bool pumpUntil(const std::function<bool()>& done, int milliseconds, const std::function<void()>& eachTurn) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) {
        if (eachTurn)
            eachTurn();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

} // namespace veltrip::testing
