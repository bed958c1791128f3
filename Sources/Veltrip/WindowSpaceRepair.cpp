/*
 * Notices titled windows that are visible to Qt yet on no desktop, and brings them back. An
 * activation of a window or of the application queues a delayed check; the check asks the window
 * server where the window is, flips its every-desktop setting and brings it front, and a second
 * delayed step restores the setting and logs the outcome. The window server, the clock and the
 * repair counts live in one shared State. start() needs the QApplication to exist, because the
 * watcher is installed on it.
 */
#include "Veltrip/WindowSpaceRepair.h"

#include "Veltrip/WindowChrome.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Windows/WindowSpaceRule.h"

#include "VeltripDesktop/QtScheduler.h"
#include "VeltripDesktop/WindowServer.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <fmt/format.h>

#include <cstdint>
#include <map>

namespace veltrip::WindowSpaceRepair {

namespace {

// Windows with a title bar; pop-ups, tool tips and frameless HUDs do not trigger checks.
bool isTitled(const QWidget* widget) {
    return widget != nullptr && widget->isWindow() &&
           !widget->windowFlags().testFlag(Qt::FramelessWindowHint) && isTitledKind(widget);
}

// Installed on the application, so it sees the events of every object in it. It only observes:
// returning false lets each event go on to its receiver.
class ActivationWatcher final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The widget test is what makes the cast below valid, as QWindow objects pass through here
        // too. Child widgets also get WindowActivate, and isTitled drops them.
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (isTitled(widget))
                checkLater(widget);
        }
        return false;
    }
};

struct State {
    std::shared_ptr<WindowServer> server;
    std::shared_ptr<Scheduler> scheduler;
    // Belongs to the application it watches and goes with it: an application made later (each test
    // makes its own) gets a watcher of its own.
    QPointer<ActivationWatcher> watcher;
    // Repairs tried for each native window number; the entry goes once the window is found on
    // screen, so a later loss starts counting from zero.
    std::map<std::uint32_t, int> repairs;

    // Created at first use, so a server given through useServices beforehand is used and the
    // session's own is never opened.
    WindowServer& windowServer() {
        if (!server)
            server = WindowServer::forSession();
        return *server;
    }
    Scheduler& clock() {
        if (!scheduler)
            scheduler = std::make_shared<QtScheduler>();
        return *scheduler;
    }
};

State& state() {
    // Lives to the end of the process, as the event filter it owns may be consulted until then.
    static State* shared = new State();
    return *shared;
}

// A window that was never shown has no native window yet, and asking for its id would make one.
std::uint32_t windowNumber(const QWidget* window) {
    if (!window->testAttribute(Qt::WA_WState_Created))
        return 0;
    return static_cast<std::uint32_t>(window->winId());
}

// An active window is raised and activated again; any other is shown and raised without a request
// for activation.
void orderFront(QWidget* window) {
    if (window->isActiveWindow()) {
        window->raise();
        window->activateWindow();
    } else {
        window->show();
        window->raise();
    }
}

void check(QWidget* window) {
    State& shared = state();
    const std::uint32_t number = windowNumber(window);
    // Zero means the window has no native window yet, so there is nothing to look up.
    if (number < 1)
        return;
    WindowServer& server = shared.windowServer();
    if (server.isOnScreen(number)) {
        shared.repairs.erase(number);
        return;
    }
    const bool onAnySpace = server.isOnAnySpace(number);
    const auto found = shared.repairs.find(number);
    const int repairs = found == shared.repairs.end() ? 0 : found->second;
    if (!WindowSpaceRule::needsRepair(window->isVisible(), window->isMinimized(), false, onAnySpace, repairs))
        return;
    // Counted before the window is brought front: that may activate it and queue another check,
    // which must see this attempt.
    shared.repairs[number] = repairs + 1;

    const bool joinedAllSpaces = server.joinsAllSpaces(number);
    const WindowSpaceRule::Flip flip = WindowSpaceRule::flip(joinedAllSpaces);
    server.setJoinsAllSpaces(number, flip == WindowSpaceRule::Flip::joinEverySpace);
    orderFront(window);

    // The widget may be destroyed during the hold; the pointer then turns null and the callback
    // does nothing.
    QPointer<QWidget> weakWindow(window);
    shared.clock().after(WindowSpaceRule::hold, [weakWindow, number, joinedAllSpaces, flip] {
        if (!weakWindow)
            return;
        State& shared = state();
        WindowServer& server = shared.windowServer();
        server.setJoinsAllSpaces(number, joinedAllSpaces);
        // A window hidden during the hold stays hidden, as orderFront could show it again.
        if (weakWindow->isVisible())
            orderFront(weakWindow);
        const bool onScreen = server.isOnScreen(number);
        // Looked up afresh, because another check may have erased the entry during the hold.
        if (auto entry = shared.repairs.find(number); entry != shared.repairs.end()) {
            if (WindowSpaceRule::repairsAfterPutBack(onScreen, entry->second) == 0)
                shared.repairs.erase(entry);
        }
        VTLog::write(fmt::format("windows: window {} '{}' ({}) was on no Space - put back, on screen now: {}",
                                 number, weakWindow->windowTitle().toStdString(), toString(flip), onScreen));
    });
}

} // namespace

void start() {
    State& shared = state();
    if (shared.watcher)
        return;
    // The application is the parent and deletes the watcher; the QPointer then turns null, so
    // start() works again for the next application.
    shared.watcher = new ActivationWatcher(qApp);
    qApp->installEventFilter(shared.watcher);
    // With the watcher as context, the connection ends when the watcher does.
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, shared.watcher,
                     [](Qt::ApplicationState appState) {
                         if (appState != Qt::ApplicationActive)
                             return;
                         for (QWidget* window : QApplication::topLevelWidgets()) {
                             if (window->isVisible() && isTitled(window))
                                 checkLater(window);
                         }
                     });
}

// Calls are not merged: two calls for one window run two checks.
void checkLater(QWidget* window) {
    QPointer<QWidget> weakWindow(window);
    state().clock().after(WindowSpaceRule::readDelay, [weakWindow] {
        if (weakWindow)
            check(weakWindow);
    });
}

void joinAllSpaces(QWidget* window) {
    state().windowServer().setJoinsAllSpaces(static_cast<std::uint32_t>(window->winId()), true);
}

// Passing null brings back the default at the next use. Steps already queued stay with the old
// clock but ask the new server, since they fetch it when they run.
void useServices(std::shared_ptr<WindowServer> server, std::shared_ptr<Scheduler> scheduler) {
    State& shared = state();
    shared.server = std::move(server);
    shared.scheduler = std::move(scheduler);
}

} // namespace veltrip::WindowSpaceRepair
