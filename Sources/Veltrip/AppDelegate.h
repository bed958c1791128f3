#pragma once

#include "VeltripDesktop/QtMainQueue.h"

#include <QStringList>

namespace veltrip {

// Owns everything the app does for its lifetime.
class AppDelegate {
public:
    explicit AppDelegate(QStringList arguments);

    void applicationDidFinishLaunching();

private:
    void drainQueue();

    QStringList arguments_;
    QtMainQueue mainQueue_;
};

} // namespace veltrip
