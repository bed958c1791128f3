#pragma once

#include "VeltripDesktop/WindowServer.h"

#include <memory>
#include <optional>
#include <string>

namespace veltrip {

// The window server of an X11 session, read through the EWMH properties the window manager keeps
// (_NET_CURRENT_DESKTOP, _NET_NUMBER_OF_DESKTOPS, _NET_CLIENT_LIST, _NET_WM_DESKTOP, _NET_WM_STATE).
class X11WindowServer final : public WindowServer {
public:
    // None when the display cannot be reached. An empty name means $DISPLAY.
    static std::unique_ptr<X11WindowServer> connect(const std::string& displayName = {});
    ~X11WindowServer() override;

    bool isOnScreen(std::uint32_t window) override;
    bool isOnAnySpace(std::uint32_t window) override;
    bool joinsAllSpaces(std::uint32_t window) override;
    void setJoinsAllSpaces(std::uint32_t window, bool joins) override;
    void setKeepsAbove(std::uint32_t window, bool above) override;
    void setStaysAbove(std::uint32_t window, std::uint32_t other) override;

private:
    struct Connection;
    explicit X11WindowServer(std::unique_ptr<Connection> connection);

    std::optional<std::uint32_t> currentDesktop();
    std::optional<std::uint32_t> desktopOf(std::uint32_t window);
    bool isManaged(std::uint32_t window);

    std::unique_ptr<Connection> connection_;
};

} // namespace veltrip
