#pragma once

#include "VeltripDesktop/GlobalHotkeys.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <map>
#include <optional>
#include <set>

class QDBusServiceWatcher;

namespace veltrip {

// Global shortcuts in a Wayland session: the desktop portal's GlobalShortcuts interface on the
// session bus. Whether the portal offers it is asked once, at construction, without waiting for
// the answer. Binding opens a session with the portal (CreateSession), binds every shortcut in one
// request (BindShortcuts) and takes presses from the session's Activated signal; each of the two
// calls answers through the Response signal of the request object it returns. Every wait is
// bounded. Only signals from the program that owns the portal's name count. Main thread only.
class PortalGlobalHotkeys final : public QObject, public GlobalHotkeys {
    Q_OBJECT

public:
    static constexpr const char* service = "org.freedesktop.portal.Desktop";
    static constexpr const char* objectPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* interface = "org.freedesktop.portal.GlobalShortcuts";

    // How long each step may take before the binding fails.
    struct Bounds {
        // Whether the portal offers global shortcuts: the portal may first have to start.
        std::chrono::milliseconds probe{10'000};
        // A method's reply, and the session's Response.
        std::chrono::milliseconds call{25'000};
        // The binding's Response: the desktop may ask the user first.
        std::chrono::milliseconds bind{300'000};
    };

    // On the session bus.
    PortalGlobalHotkeys();
    // On a connection opened elsewhere by name (tests run their own bus daemon).
    PortalGlobalHotkeys(QString connectionName, Bounds bounds);
    ~PortalGlobalHotkeys() override;

    int registerHotkey(const std::string& letter, std::uint32_t modifiers, const HotkeyID& id,
                       Ref& ref) override;
    void unregisterHotkey(Ref ref) override;
    int installHandler(Handler handler) override;
    void removeHandler(int handler) override;
    // Presses are the desktop's: nothing the app types can be caught in them.
    void afterHotkeysReleased(std::function<void()> then) override;
    Route route() const override { return route_; }
    void setRouteHandler(std::function<void()> decided) override;
    void bindThroughDesktop(std::vector<DesktopShortcut> shortcuts, BindingAnswer answer) override;
    void unbindThroughDesktop() override;

    // The trigger the portal is asked for, written as desktops read shortcut triggers: modifiers
    // as CTRL, ALT, SHIFT and LOGO, then the letter's key name ("CTRL+ALT+s").
    static std::string preferredTrigger(std::uint32_t modifiers, const std::string& letter);

private slots:
    void onResponse(const QDBusMessage& message);
    void onActivated(const QDBusMessage& message);
    void onDeactivated(const QDBusMessage& message);
    void onShortcutsChanged(const QDBusMessage& message);
    void onSessionClosed(const QDBusMessage& message);

private:
    enum class Step { idle, creatingSession, binding, bound };

    QDBusConnection bus() const;
    void decideRoute(Route route);
    void createSession();
    void bindShortcuts();
    // Calls the portal and waits for the Response of the request object the call answers with,
    // at most `bound`.
    void callForRequest(QDBusMessage call, const QString& expectedRequest, std::chrono::milliseconds bound);
    void watchRequest(const QString& path);
    void unwatchRequest();
    // The next handle token, unique on this connection.
    QString nextToken();
    // The request object a call with `token` answers on.
    QString requestPathFor(const QString& token) const;
    // Closes what is open with the portal and stops waiting.
    void withdraw();
    void finish(DesktopBinding binding);
    void fail(const std::string& reason);
    // Takes the desktop's list of shortcuts as the bound ones, in the order asked.
    void takeBound(const QVariant& shortcuts);
    void answer();
    void closeSession();
    void stopWatchingSession();
    bool forThisSession(const QDBusMessage& message) const;

    QString connectionName_;
    Bounds bounds_;
    Route route_ = Route::checking;
    // Why there is no route, to follow "because".
    std::string noRouteReason_;
    std::function<void()> routeDecided_;
    std::map<int, Handler> handlers_;
    int nextHandler_ = 1;
    int nextToken_ = 1;
    // Answers to calls of an earlier binding are dropped.
    int generation_ = 0;

    Step step_ = Step::idle;
    std::vector<DesktopShortcut> shortcuts_;
    BindingAnswer answer_;
    DesktopBinding binding_;
    QString request_;
    QString session_;
    // Whether this portal reports releases, so that a press it repeats while the key is held can
    // be told from a new one.
    bool reportsReleases_ = false;
    std::set<std::string> held_;
    QTimer responseBound_;
    QDBusServiceWatcher* portalWatcher_ = nullptr;
    // Queued work ends with this object.
    QObject context_;
};

} // namespace veltrip
