#pragma once

#include "VeltripCore/Destinations/FolderlessView.h"
#include "VeltripCore/Foundation/Rect.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// The file manager ("Finder") as the Shelf reads it: its process, its windows with their frames,
// titles and states, the window list of the whole desktop, the screens, the folder its front
// window shows, and notifications about its windows. The file manager is the process that owns
// org.freedesktop.FileManager1 on the session bus; its windows are the ones that process made.
//
// Frames are in the display's top-left coordinates; screens come with both those and the y-up
// coordinates the Shelf lays itself out in. Everything but `frontWindowFolderURL` runs on the main
// thread.
class FinderHost {
public:
    using WindowID = std::uint32_t;

    // How the file manager is named where the window list and activations name applications.
    static constexpr const char* finderBundleIdentifier = "org.freedesktop.FileManager1";
    static constexpr const char* finderOwnerName = "Finder";
    // The app's own windows in the window list.
    static constexpr const char* selfOwnerName = "Veltrip";

    // Result codes of window reads and notification registrations.
    static constexpr int success = 0;
    static constexpr int noValue = -25212;
    static constexpr int cannotComplete = -25204;
    static constexpr int notificationUnsupported = -25207;
    static constexpr int notificationAlreadyRegistered = -25209;

    struct WindowRead {
        std::optional<WindowID> window;
        int result = noValue;
    };

    // One entry of the window list.
    struct WindowListEntry {
        WindowID window = 0;
        std::string ownerName;
        // 0 for ordinary application windows; docks, panels and the like sit above.
        int layer = 0;
        Rect bounds;

        bool operator==(const WindowListEntry&) const = default;
    };

    struct Screen {
        Rect frame;        // y-up, the origin at the bottom left of the first screen
        Rect visibleFrame; // the same without panels and docks
        Rect bounds;       // the frame in top-left display coordinates

        bool operator==(const Screen&) const = default;
    };

    using NotificationHandler = std::function<void(const std::string& name)>;
    using ActivationHandler = std::function<void(const std::optional<std::string>& bundleIdentifier)>;

    virtual ~FinderHost() = default;

    // The file manager's process; none when no file manager runs. Never starts one.
    virtual std::optional<int> finderProcessIdentifier() = 0;
    // The owner of the active window is the file manager.
    virtual bool isFinderActive() = 0;
    // A running file manager whose every window is put away.
    virtual bool isFinderHidden() = 0;
    // The owner of the active window is this process.
    virtual bool isSelfActive() = 0;
    // The owner of the active window: the file manager and this app by their identifiers above
    // and `SharedPaths::appBundleID`, others by their window class; none without an active window.
    virtual std::optional<std::string> frontmostApplication() = 0;
    // Whether window reads can be trusted to describe the desktop: a window manager that keeps the
    // desktop's window properties runs.
    virtual bool isAccessibilityTrusted() = 0;

    // The file manager's window active last, else its topmost one.
    virtual WindowRead focusedWindow() = 0;
    // Its topmost window that is not put away.
    virtual WindowRead mainWindow() = 0;
    virtual std::vector<WindowID> windows() = 0;
    virtual std::optional<bool> isMinimized(WindowID window) = 0;
    virtual std::optional<bool> isFullScreen(WindowID window) = 0;
    // What the user sees as the window: decorations included, client-side shadows left out.
    virtual std::optional<Rect> frame(WindowID window) = 0;
    virtual std::optional<std::string> title(WindowID window) = 0;
    // The folder the window shows as a file URI, where the window itself tells it (a file manager
    // that names the full path in its title); none otherwise.
    virtual std::optional<std::string> document(WindowID window) = 0;
    // What the window shows in place of a folder where its title says so: the Trash, search
    // results, or a name that fits two folders on disk (the window then has no `document`).
    virtual std::optional<FolderlessView> folderlessView(WindowID) { return std::nullopt; }
    // The window's type, for log lines.
    virtual std::optional<std::string> subrole(WindowID window) = 0;
    // The window is the desktop itself, where a file manager draws the desktop's icons: its type
    // says so. A window that fills the screen (maximized or full screen) is not.
    virtual bool isDesktop(WindowID window) = 0;

    // The windows drawn now, front to back, the desktop left out; none when it cannot be read.
    virtual std::optional<std::vector<WindowListEntry>> windowList() = 0;
    // The screens, the main one first.
    virtual std::vector<Screen> screens() = 0;

    // The location shown by the file manager's front window, as a URI; none when it cannot tell
    // within `timeout`. Blocks: any thread but the main one.
    virtual std::optional<std::string> frontWindowFolderURL(std::chrono::milliseconds timeout) = 0;

    // Notifications, delivered on the main thread: "AXFocusedWindowChanged", "AXMainWindowChanged",
    // "AXWindowCreated" from the process, "AXWindowMoved", "AXWindowResized",
    // "AXWindowMiniaturized", "AXWindowDeminiaturized", "AXUIElementDestroyed", "AXTitleChanged"
    // from one window. `startObserving` answers a result code; registrations answer `success`,
    // `notificationAlreadyRegistered` or another code.
    virtual int startObserving(int processIdentifier, NotificationHandler handler) = 0;
    virtual void stopObserving() = 0;
    virtual int addApplicationNotification(const std::string& name) = 0;
    virtual void removeApplicationNotification(const std::string& name) = 0;
    virtual int addWindowNotification(WindowID window, const std::string& name) = 0;
    virtual void removeWindowNotification(WindowID window, const std::string& name) = 0;

    // Another application became active (the file manager and this app included).
    virtual void onApplicationActivated(ActivationHandler handler) = 0;

    // Why the file manager's windows cannot be seen at all in this session, if so; the Shelf then
    // floats on its own instead of docking.
    virtual std::optional<std::string> whyFinderWindowsAreUnseen() const { return std::nullopt; }

    // The X11 desktop's host when the app runs on an X display; elsewhere one that sees no file
    // manager, so the Shelf floats.
    static std::shared_ptr<FinderHost> forSession();
};

} // namespace veltrip
