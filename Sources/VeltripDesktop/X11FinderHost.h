#pragma once

#include "VeltripCore/SetupHealth/FileManagerKind.h"
#include "VeltripDesktop/FinderHost.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <set>

class QDBusServiceWatcher;
class QSocketNotifier;

namespace veltrip {

// The file manager on an X11 desktop: its process from the session bus, its kind from that
// process's program, its windows (those of every process of that program) from the
// EWMH window lists of the display (_NET_CLIENT_LIST_STACKING, _NET_ACTIVE_WINDOW, _NET_WM_PID,
// _NET_WM_STATE, WM_CLASS), its frames from the window geometry with the window manager's
// decorations (_NET_FRAME_EXTENTS) and without the client's own shadows (_GTK_FRAME_EXTENTS), and
// its notifications from the display's property, configure, unmap and destroy events, read on the
// main thread as they come.
class X11FinderHost final : public QObject, public FinderHost {
    Q_OBJECT

public:
    // None when the display cannot be reached. An empty display name means $DISPLAY; an empty
    // connection name the session bus. `selfProcessIdentifier` says which windows are the app's own.
    static std::unique_ptr<X11FinderHost> connect(const std::string& displayName = {},
                                                  const QString& busConnectionName = {},
                                                  int selfProcessIdentifier = 0);
    ~X11FinderHost() override;

    std::optional<int> finderProcessIdentifier() override;
    bool isFinderActive() override;
    bool isFinderHidden() override;
    bool isSelfActive() override;
    std::optional<std::string> frontmostApplication() override;
    bool isAccessibilityTrusted() override;

    WindowRead focusedWindow() override;
    WindowRead mainWindow() override;
    std::vector<WindowID> windows() override;
    std::optional<bool> isMinimized(WindowID window) override;
    std::optional<bool> isFullScreen(WindowID window) override;
    std::optional<Rect> frame(WindowID window) override;
    std::optional<std::string> title(WindowID window) override;
    std::optional<std::string> document(WindowID window) override;
    std::optional<FolderlessView> folderlessView(WindowID window) override;
    std::optional<std::string> subrole(WindowID window) override;
    bool isDesktop(WindowID window) override;

    std::optional<std::vector<WindowListEntry>> windowList() override;
    std::vector<Screen> screens() override;

    std::optional<std::string> frontWindowFolderURL(std::chrono::milliseconds timeout) override;

    int startObserving(int processIdentifier, NotificationHandler handler) override;
    void stopObserving() override;
    int addApplicationNotification(const std::string& name) override;
    void removeApplicationNotification(const std::string& name) override;
    int addWindowNotification(WindowID window, const std::string& name) override;
    void removeWindowNotification(WindowID window, const std::string& name) override;

    void onApplicationActivated(ActivationHandler handler) override;

private:
    struct Connection;
    struct ObservedWindow {
        std::set<std::string> names;
        std::optional<Rect> frame;
        bool hidden = false;
        WindowID decoration = 0;
    };

    X11FinderHost(std::unique_ptr<Connection> connection, QString busConnectionName,
                  int selfProcessIdentifier);

    void refreshFinderProcess();
    std::optional<WindowID> activeWindow();
    std::optional<int> processOf(WindowID window);
    // The owner of the file-manager service, or another process of its program: a file manager may
    // run one per window opened from outside.
    bool isFinderProcess(std::optional<int> process);
    std::optional<std::string> applicationOf(WindowID window);
    std::vector<WindowID> stackingTopDown();
    std::vector<WindowID> finderWindowsTopDown();
    std::vector<std::uint32_t> atomsOf(WindowID window, const char* property);
    bool hasState(WindowID window, const char* state);
    std::optional<std::string> windowClass(WindowID window);
    WindowID decorationOf(WindowID window);

    void readEvents();
    void takeQueuedEvents();
    void handle(const std::uint8_t* event);
    void notify(const std::string& name);
    void activeWindowChanged();
    void clientListChanged();
    void windowChanged(WindowID window);

    std::unique_ptr<Connection> connection_;
    QString busConnectionName_;
    int selfProcessIdentifier_;
    std::optional<int> finderProcess_;
    // Processes seen, by whether they run the owner's program.
    std::map<int, bool> finderProgramProcesses_;
    // Also read by the folder reads off the main thread.
    std::atomic<int> finderProcessForReads_{0};
    std::atomic<FileManagerKind> finderKind_{FileManagerKind::other};
    QDBusServiceWatcher* finderWatcher_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    std::deque<std::unique_ptr<std::uint8_t, void (*)(void*)>> queued_;
    bool drainPosted_ = false;

    std::optional<WindowID> lastActive_;
    std::optional<int> lastActiveProcess_;
    std::optional<WindowID> lastActiveFinderWindow_;
    std::set<WindowID> knownClients_;

    ActivationHandler activationHandler_;
    NotificationHandler notificationHandler_;
    std::optional<int> observedProcess_;
    std::set<std::string> applicationNotifications_;
    std::map<WindowID, ObservedWindow> observedWindows_;
};

} // namespace veltrip
