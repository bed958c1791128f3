#include "VeltripDesktop/X11WindowServer.h"

#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace veltrip {

namespace {

// _NET_WM_DESKTOP's value for a window shown on every desktop.
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

} // namespace

struct X11WindowServer::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_ewmh_connection_t ewmh{};
    int screen = 0;
    bool ewmhReady = false;

    ~Connection() {
        if (ewmhReady)
            xcb_ewmh_connection_wipe(&ewmh);
        if (xcb != nullptr)
            xcb_disconnect(xcb);
    }
};

std::unique_ptr<X11WindowServer> X11WindowServer::connect(const std::string& displayName) {
    auto connection = std::make_unique<Connection>();
    connection->xcb = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &connection->screen);
    if (xcb_connection_has_error(connection->xcb))
        return nullptr;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection->xcb, &connection->ewmh);
    if (xcb_ewmh_init_atoms_replies(&connection->ewmh, cookies, nullptr) == 0)
        return nullptr;
    connection->ewmhReady = true;
    return std::unique_ptr<X11WindowServer>(new X11WindowServer(std::move(connection)));
}

X11WindowServer::X11WindowServer(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

X11WindowServer::~X11WindowServer() = default;

std::optional<std::uint32_t> X11WindowServer::currentDesktop() {
    std::uint32_t desktop = 0;
    auto cookie = xcb_ewmh_get_current_desktop(&connection_->ewmh, connection_->screen);
    if (xcb_ewmh_get_current_desktop_reply(&connection_->ewmh, cookie, &desktop, nullptr) == 0)
        return std::nullopt;
    return desktop;
}

std::optional<std::uint32_t> X11WindowServer::desktopOf(std::uint32_t window) {
    std::uint32_t desktop = 0;
    auto cookie = xcb_ewmh_get_wm_desktop(&connection_->ewmh, window);
    if (xcb_ewmh_get_wm_desktop_reply(&connection_->ewmh, cookie, &desktop, nullptr) == 0)
        return std::nullopt;
    return desktop;
}

bool X11WindowServer::isManaged(std::uint32_t window) {
    xcb_ewmh_get_windows_reply_t clients{};
    auto cookie = xcb_ewmh_get_client_list(&connection_->ewmh, connection_->screen);
    if (xcb_ewmh_get_client_list_reply(&connection_->ewmh, cookie, &clients, nullptr) == 0)
        return false;
    bool found = false;
    for (std::uint32_t i = 0; i < clients.windows_len && !found; ++i)
        found = clients.windows[i] == window;
    xcb_ewmh_get_windows_reply_wipe(&clients);
    return found;
}

bool X11WindowServer::isOnScreen(std::uint32_t window) {
    auto cookie = xcb_get_window_attributes(connection_->xcb, window);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection_->xcb, cookie, nullptr);
    if (attributes == nullptr)
        return false;
    // Window managers unmap the frames of windows on other desktops, which makes the client
    // window unviewable: viewable is what "drawn" means here.
    const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable)
        return false;
    const auto current = currentDesktop();
    const auto desktop = desktopOf(window);
    return !current || !desktop || *desktop == allDesktops || *desktop == *current;
}

bool X11WindowServer::isOnAnySpace(std::uint32_t window) {
    // Without a window manager that keeps desktops, there is nothing to be lost from.
    if (!currentDesktop())
        return true;
    const auto desktop = desktopOf(window);
    if (!desktop)
        return false;
    if (*desktop == allDesktops)
        return true;
    std::uint32_t count = 0;
    auto cookie = xcb_ewmh_get_number_of_desktops(&connection_->ewmh, connection_->screen);
    if (xcb_ewmh_get_number_of_desktops_reply(&connection_->ewmh, cookie, &count, nullptr) == 0)
        return true;
    return *desktop < count;
}

bool X11WindowServer::joinsAllSpaces(std::uint32_t window) {
    if (desktopOf(window) == allDesktops)
        return true;
    xcb_ewmh_get_atoms_reply_t state{};
    auto cookie = xcb_ewmh_get_wm_state(&connection_->ewmh, window);
    if (xcb_ewmh_get_wm_state_reply(&connection_->ewmh, cookie, &state, nullptr) == 0)
        return false;
    bool sticky = false;
    for (std::uint32_t i = 0; i < state.atoms_len && !sticky; ++i)
        sticky = state.atoms[i] == connection_->ewmh._NET_WM_STATE_STICKY;
    xcb_ewmh_get_atoms_reply_wipe(&state);
    return sticky;
}

void X11WindowServer::setJoinsAllSpaces(std::uint32_t window, bool joins) {
    const std::uint32_t desktop = joins ? allDesktops : currentDesktop().value_or(0);
    // A managed window is moved by asking its window manager; the property of a window nobody
    // manages is the window's own to set.
    if (isManaged(window))
        xcb_ewmh_request_change_wm_desktop(&connection_->ewmh, connection_->screen, window, desktop,
                                           XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    else
        xcb_ewmh_set_wm_desktop(&connection_->ewmh, window, desktop);
    // A round trip, so the change has reached the server when this returns and whoever asks next,
    // on any connection, sees it.
    std::free(xcb_get_input_focus_reply(connection_->xcb, xcb_get_input_focus(connection_->xcb), nullptr));
}

void X11WindowServer::setStaysAbove(std::uint32_t window, std::uint32_t other) {
    // A window transient for another stays in its layer and above it; a full-screen window's layer
    // is above every window that is only kept above.
    if (other != XCB_NONE)
        xcb_change_property(connection_->xcb, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &other);
    else
        xcb_delete_property(connection_->xcb, window, XCB_ATOM_WM_TRANSIENT_FOR);
    std::free(xcb_get_input_focus_reply(connection_->xcb, xcb_get_input_focus(connection_->xcb), nullptr));
}

void X11WindowServer::setKeepsAbove(std::uint32_t window, bool above) {
    const auto action = above ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE;
    xcb_ewmh_request_change_wm_state(&connection_->ewmh, connection_->screen, window, action,
                                     connection_->ewmh._NET_WM_STATE_ABOVE, XCB_ATOM_NONE,
                                     XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    std::free(xcb_get_input_focus_reply(connection_->xcb, xcb_get_input_focus(connection_->xcb), nullptr));
}

} // namespace veltrip
