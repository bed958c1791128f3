#pragma once

#include "VeltripDesktop/DesktopScreens.h"
#include "VeltripDesktop/FinderHost.h"

namespace veltrip {

// A session where the app cannot see the file manager's windows (no X display, or a native Wayland
// file manager): no file manager runs as far as the Shelf can tell, so the Shelf floats on its own.
// The screens are still the desktop's.
class AbsentFinderHost final : public FinderHost {
public:
    // `reason`: why this session hides the file manager's windows, when it is known to.
    explicit AbsentFinderHost(std::optional<std::string> reason = std::nullopt)
        : reason_(std::move(reason)) {}

    std::optional<int> finderProcessIdentifier() override { return std::nullopt; }
    bool isFinderActive() override { return false; }
    bool isFinderHidden() override { return false; }
    bool isSelfActive() override { return false; }
    std::optional<std::string> frontmostApplication() override { return std::nullopt; }
    // Nothing the user could grant would show more.
    bool isAccessibilityTrusted() override { return true; }
    WindowRead focusedWindow() override { return {std::nullopt, cannotComplete}; }
    WindowRead mainWindow() override { return {std::nullopt, cannotComplete}; }
    std::vector<WindowID> windows() override { return {}; }
    std::optional<bool> isMinimized(WindowID) override { return std::nullopt; }
    std::optional<bool> isFullScreen(WindowID) override { return std::nullopt; }
    std::optional<Rect> frame(WindowID) override { return std::nullopt; }
    std::optional<std::string> title(WindowID) override { return std::nullopt; }
    std::optional<std::string> document(WindowID) override { return std::nullopt; }
    std::optional<std::string> subrole(WindowID) override { return std::nullopt; }
    bool isDesktop(WindowID) override { return false; }
    std::optional<std::vector<WindowListEntry>> windowList() override { return std::nullopt; }
    std::vector<Screen> screens() override { return DesktopScreens::current(); }
    std::optional<std::string> frontWindowFolderURL(std::chrono::milliseconds) override {
        return std::nullopt;
    }
    int startObserving(int, NotificationHandler) override { return cannotComplete; }
    void stopObserving() override {}
    int addApplicationNotification(const std::string&) override { return cannotComplete; }
    void removeApplicationNotification(const std::string&) override {}
    int addWindowNotification(WindowID, const std::string&) override { return cannotComplete; }
    void removeWindowNotification(WindowID, const std::string&) override {}
    void onApplicationActivated(ActivationHandler) override {}
    std::optional<std::string> whyFinderWindowsAreUnseen() const override { return reason_; }

private:
    std::optional<std::string> reason_;
};

} // namespace veltrip
