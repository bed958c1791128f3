#pragma once

#include <cstdint>
#include <memory>

namespace veltrip {

// What the window system knows about the app's windows, asked by native window id. The desktops
// ("workspaces") of the session stand for what other systems call Spaces.
class WindowServer {
public:
    virtual ~WindowServer() = default;

    // Drawn now: mapped and on the current desktop (or on all of them).
    virtual bool isOnScreen(std::uint32_t window) = 0;
    // Belongs to some desktop, or to every desktop.
    virtual bool isOnAnySpace(std::uint32_t window) = 0;
    virtual bool joinsAllSpaces(std::uint32_t window) = 0;
    // True shows the window on every desktop; false keeps it on the current desktop only.
    virtual void setJoinsAllSpaces(std::uint32_t window, bool joins) = 0;
    // True keeps the window above ordinary and full-screen windows.
    virtual void setKeepsAbove(std::uint32_t window, bool above) = 0;
    // Keeps the window above another program's window in whatever state that one is (full screen
    // included), as its window manager keeps a dialog above its window; 0 lets it go.
    virtual void setStaysAbove(std::uint32_t window, std::uint32_t other) = 0;

    // The X11 window server when the app runs on an X display; elsewhere (Wayland without
    // XWayland, the offscreen platform) a stand-in for a session without desktops, where every
    // shown window counts as drawn and nothing ever needs putting back.
    static std::unique_ptr<WindowServer> forSession();
};

} // namespace veltrip
