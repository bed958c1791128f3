#include "VeltripDesktop/QtMainQueue.h"

#include <QMetaObject>
#include <QThread>

namespace veltrip {

QtMainQueue::QtMainQueue() = default;

void QtMainQueue::async(std::function<void()> work) {
    QMetaObject::invokeMethod(&context_, std::move(work), Qt::QueuedConnection);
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
