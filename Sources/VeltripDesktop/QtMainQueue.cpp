#include "VeltripDesktop/QtMainQueue.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace veltrip {

QtMainQueue::QtMainQueue() = default;

void QtMainQueue::async(std::function<void()> work) {
    QMetaObject::invokeMethod(&context_, std::move(work), Qt::QueuedConnection);
}

void QtMainQueue::asyncAfter(std::chrono::milliseconds delay, std::function<void()> work) {
    // A timer runs in the thread that starts it, and only the main thread is sure to have a loop.
    async([this, delay, work = std::move(work)]() mutable {
        QTimer::singleShot(delay, &context_, std::move(work));
    });
}

void QtMainQueue::sync(std::function<void()> work) {
    if (isMainThread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(&context_, std::move(work), Qt::BlockingQueuedConnection);
}

bool QtMainQueue::isMainThread() const {
    return QThread::currentThread() == context_.thread();
}

} // namespace veltrip
