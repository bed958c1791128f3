#pragma once

#include "VeltripDesktop/FinderHost.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace veltrip {

// Turns the file manager's window notifications into calls of one handler, so the Shelf follows
// the front window at once instead of waiting for its next re-check: a fixed list on the file
// manager's process and another on one window at a time. Decides nothing; registers, unregisters
// and forwards, on the main thread.
class FinderAXObserver {
public:
    using WindowID = FinderHost::WindowID;
    using Handler = std::function<void(const std::string& name)>;

    static constexpr std::array<const char*, 3> appNotifications = {"AXFocusedWindowChanged",
                                                                    "AXMainWindowChanged", "AXWindowCreated"};
    static constexpr std::array<const char*, 6> windowNotifications = {
        "AXWindowMoved",          "AXWindowResized",      "AXWindowMiniaturized",
        "AXWindowDeminiaturized", "AXUIElementDestroyed", "AXTitleChanged"};

    // `host` must outlive the observer.
    explicit FinderAXObserver(FinderHost& host) : host_(host) {}
    ~FinderAXObserver() { stop(); }
    FinderAXObserver(const FinderAXObserver&) = delete;
    FinderAXObserver& operator=(const FinderAXObserver&) = delete;

    // Starts (or keeps) observing the process; true when its notifications are in place.
    bool start(int processIdentifier, Handler notificationHandler);
    // Moves the window registrations to `window`; none only removes them.
    void observeWindow(std::optional<WindowID> window);
    void removeWindowNotifications();
    void stop();

    bool isRunning() const { return observedProcessIdentifier_.has_value(); }
    const std::optional<WindowID>& observedWindow() const { return observedWindow_; }

private:
    FinderHost& host_;
    std::optional<WindowID> observedWindow_;
    std::optional<int> observedProcessIdentifier_;
    Handler notificationHandler_;
};

} // namespace veltrip
