#include "Veltrip/AppDelegate.h"
#include "Veltrip/WindowChrome.h"

#include "VeltripCore/Channel/LegacyNames.h"
#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"

#include "VeltripDesktop/DesktopSession.h"
#include "VeltripDesktop/QtMainQueue.h"
#include "VeltripPlatform/AppInstance.h"
#include "VeltripPlatform/FreedMemory.h"
#include "VeltripPlatform/TerminationSignals.h"
#include "VeltripPlatform/XdgPaths.h"

#include <QApplication>
#include <QTimer>

#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

int main(int argc, char** argv) {
    using namespace veltrip;
    // Before any thread exists, so that these reach only the listener below, whichever thread runs.
    TerminationSignals::holdBack();
    // Before any thread exists, like the line above: every thread's heap follows these limits.
    FreedMemory::returnToSystem();
    // Over ssh or from a text console Qt would abort with advice to reinstall; say what is missing.
    if (!DesktopSession::hasDisplay()) {
        std::fputs("Veltrip needs an X11 or Wayland desktop session: neither DISPLAY nor WAYLAND_DISPLAY "
                   "is set.\n",
                   stderr);
        return 1;
    }
    // Chosen before Qt starts: a Wayland session's default would leave the X11 features unseen.
    const std::string platform = DesktopSession::chooseQtPlatform();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltrip"));
    QApplication::setDesktopFileName(QString::fromLatin1(SharedPaths::appBundleID));
    // An agent: closing its last window must not end it; only its Quit actions do.
    QApplication::setQuitOnLastWindowClosed(false);

    QtMainQueue mainQueue;
    // The lock and the doorbell live in the runtime folder; one that is not this user's own could be
    // another user's trap, and without it no single agent can be made sure of.
    if (!XdgPaths::runtimeDir()) {
        VTLog::write(
            fmt::format("runtime folder {} is not this user's, not used", XdgPaths::fallbackRuntimeDir()));
        return 1;
    }
    // Folder choosers and anything else that starts from the working folder start from home, not from
    // wherever the agent happened to be launched.
    [[maybe_unused]] const int moved = ::chdir(XdgPaths::home().c_str());
    // One agent per user: a second start hands the reopen to the running one and leaves.
    auto instance = AppInstance::claim(SharedPaths::appBundleID);
    if (!instance) {
        AppInstance::requestReopen(SharedPaths::appBundleID);
        VTLog::write(fmt::format("agent already running, reopen handed over (pid {})", ::getpid()));
        return 0;
    }

    // The one agent, before anything reads the settings or the queue.
    LegacyNames::moveToCurrentNames();
    if (!platform.empty() && DesktopSession::isWayland())
        VTLog::write("agent runs on " + platform +
                     " in a Wayland session: the X11 display is where windows can be "
                     "placed and seen");
    // Lives as long as the event loop runs: every window and job hangs off the delegate.
    auto delegate = std::make_unique<AppDelegate>(QApplication::arguments());
    instance->observeReopen([&mainQueue, owner = delegate.get()] {
        mainQueue.async([owner] { owner->applicationShouldHandleReopen(hasVisibleAppWindows()); });
    });
    // Logout, shutdown, kill and Ctrl+C end the agent as a Quit does, without asking.
    TerminationSignals::Listener terminationSignals([&mainQueue, owner = delegate.get()](int signal) {
        mainQueue.async([owner, signal] { owner->terminateOnSignal(signal); });
    });
    QTimer::singleShot(0, delegate.get(),
                       [owner = delegate.get()] { owner->applicationDidFinishLaunching(); });
    return QApplication::exec();
}
