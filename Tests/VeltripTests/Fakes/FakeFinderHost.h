#pragma once

#include "VeltripDesktop/FinderAutomation.h"
#include "VeltripDesktop/FinderHost.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>

namespace veltrip::testing {

// A file manager and desktop whose every answer the test sets. Its window list shows the test's
// own entries on top, then the file manager's windows that are not put away; notifications and
// activations reach the app when the test posts them.
class FakeFinderHost final : public FinderHost {
public:
    struct Window {
        WindowID id = 0;
        Rect bounds; // top-left display coordinates
        std::string title;
        bool minimized = false;
        bool fullScreen = false;
        // The desktop itself, by its type.
        bool desktop = false;
        // The folder the window names itself, as a file URI.
        std::optional<std::string> document = std::nullopt;
        std::optional<FolderlessView> folderless = std::nullopt;
    };

    std::optional<int> pid = 4242;
    // Front first.
    std::vector<Window> finderWindows;
    std::optional<WindowID> focused;
    int focusedResult = success;
    bool finderActive = true;
    bool selfActive = false;
    std::optional<std::string> frontmost;
    bool trusted = true;
    bool listReadable = true;
    std::vector<WindowListEntry> windowsAbove;
    std::vector<Screen> screenList;
    // What the front window shows; read on the folder reader's thread.
    void setFolderURL(std::optional<std::string> url);
    std::atomic<int> folderReads = 0;
    int startResult = success;
    std::map<std::string, int> registrationResults;

    // Notifications as registered: the application's, and each window's.
    std::set<std::string> applicationNotifications;
    std::map<WindowID, std::set<std::string>> windowNotifications;
    bool observing = false;

    Window* window(WindowID id);
    // Delivers a notification as the file manager would, when it is registered.
    void post(const std::string& name, std::optional<WindowID> from = std::nullopt);
    void activate(const std::optional<std::string>& bundleIdentifier);

    std::optional<int> finderProcessIdentifier() override { return pid; }
    bool isFinderActive() override { return pid && finderActive; }
    bool isFinderHidden() override;
    bool isSelfActive() override { return selfActive; }
    std::optional<std::string> frontmostApplication() override;
    bool isAccessibilityTrusted() override { return trusted; }
    WindowRead focusedWindow() override;
    WindowRead mainWindow() override;
    std::vector<WindowID> windows() override;
    std::optional<bool> isMinimized(WindowID id) override;
    std::optional<bool> isFullScreen(WindowID id) override;
    std::optional<Rect> frame(WindowID id) override;
    std::optional<std::string> title(WindowID id) override;
    std::optional<std::string> document(WindowID id) override;
    std::optional<FolderlessView> folderlessView(WindowID id) override;
    std::optional<std::string> subrole(WindowID id) override;
    bool isDesktop(WindowID id) override;
    std::optional<std::vector<WindowListEntry>> windowList() override;
    std::vector<Screen> screens() override { return screenList; }
    std::optional<std::string> frontWindowFolderURL(std::chrono::milliseconds) override;
    int startObserving(int processIdentifier, NotificationHandler handler) override;
    void stopObserving() override;
    int addApplicationNotification(const std::string& name) override;
    void removeApplicationNotification(const std::string& name) override;
    int addWindowNotification(WindowID id, const std::string& name) override;
    void removeWindowNotification(WindowID id, const std::string& name) override;
    void onApplicationActivated(ActivationHandler handler) override { activation_ = std::move(handler); }

private:
    std::mutex folderMutex_;
    std::optional<std::string> folderURL_;
    NotificationHandler handler_;
    ActivationHandler activation_;
};

// Answers with the status the test sets and counts the questions.
class FakeFinderAutomation final : public FinderAutomation {
public:
    AutomationPermissionStatus answer = AutomationPermissionStatus::granted;
    // Asked from the reader's and the Shelf's own threads.
    std::atomic<int> questions = 0;
    std::atomic<int> questionsAskingTheUser = 0;

    AutomationPermissionStatus status(bool askUserIfNeeded) override {
        ++questions;
        if (askUserIfNeeded)
            ++questionsAskingTheUser;
        return answer;
    }
};

} // namespace veltrip::testing
