#include "Veltrip/AppDelegate.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"

#include "VeltripDesktop/QtMainQueue.h"
#include "VeltripPlatform/AppInstance.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <unistd.h>

namespace {

bool hasVisibleWindows() {
    const auto windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWidget* window) { return window->isVisible(); });
}

} // namespace

int main(int argc, char** argv) {
    using namespace veltrip;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltrip"));
    QApplication::setDesktopFileName(QString::fromLatin1(SharedPaths::appBundleID));
    // An agent: closing its last window must not end it; only its Quit actions do.
    QApplication::setQuitOnLastWindowClosed(false);

    QtMainQueue mainQueue;
    // One agent per user: a second start hands the reopen to the running one and leaves.
    auto instance = AppInstance::claim(SharedPaths::appBundleID);
    if (!instance) {
        AppInstance::requestReopen(SharedPaths::appBundleID);
        VTLog::write(fmt::format("agent already running, reopen handed over (pid {})", ::getpid()));
        return 0;
    }

    // Lives as long as the event loop runs: every window and job hangs off the delegate.
    auto delegate = std::make_unique<AppDelegate>(QApplication::arguments());
    instance->observeReopen([&mainQueue, owner = delegate.get()] {
        mainQueue.async([owner] { owner->applicationShouldHandleReopen(hasVisibleWindows()); });
    });
    QTimer::singleShot(0, delegate.get(),
                       [owner = delegate.get()] { owner->applicationDidFinishLaunching(); });
    return QApplication::exec();
}
