/*
 * Asks an X display, over a connection of its own, whether a live EWMH window manager runs there
 * and which needed properties it lacks. ask() fills the report step by step and returns early, so
 * what is still at its default was not confirmed. describe() runs it on a detached thread and
 * waits no longer than the timeout; followsWindows() condenses the report to one answer.
 */
#include "VeltripDesktop/WindowManagerCheck.h"

#include <future>
#include <memory>
#include <thread>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace veltrip::WindowManagerCheck {

namespace {

Report ask(const std::string& displayName) {
    Report report;
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screen);
    // xcb_connect returns an object even when it fails, and that too has to be disconnected.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> owned(connection, xcb_disconnect);
    if (xcb_connection_has_error(connection))
        return report;
    xcb_ewmh_connection_t ewmh{};
    if (xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(connection, &ewmh), nullptr) == 0)
        return report;
    report.displayAnswered = true;
    // Declared after the connection's owner so that it is destroyed first: the atoms' data is
    // freed, then the connection closed.
    const std::unique_ptr<xcb_ewmh_connection_t, void (*)(xcb_ewmh_connection_t*)> ownedAtoms(
        &ewmh, xcb_ewmh_connection_wipe);

    // A window manager that died leaves its properties on the root window; its check window goes
    // with it.
    xcb_window_t check = 0;
    if (xcb_ewmh_get_supporting_wm_check_reply(
            &ewmh, xcb_ewmh_get_supporting_wm_check(&ewmh, ewmh.screens[screen]->root), &check, nullptr) == 0)
        return report;
    // The check window must carry the same property pointing at itself. An id left behind by a
    // dead manager fails this, as its window is gone or belongs to something else.
    xcb_window_t itself = 0;
    if (xcb_ewmh_get_supporting_wm_check_reply(&ewmh, xcb_ewmh_get_supporting_wm_check(&ewmh, check), &itself,
                                               nullptr) == 0 ||
        itself != check)
        return report;
    // Set before the name is asked for: a manager without a name is still present, with an empty
    // string.
    report.windowManager = std::string();
    xcb_ewmh_get_utf8_strings_reply_t name{};
    if (xcb_ewmh_get_wm_name_reply(&ewmh, xcb_ewmh_get_wm_name(&ewmh, check), &name, nullptr) != 0) {
        // The reply's text is not null-terminated, so its length goes along.
        report.windowManager = std::string(name.strings, name.strings_len);
        xcb_ewmh_get_utf8_strings_reply_wipe(&name);
    }

    xcb_ewmh_get_atoms_reply_t supported{};
    if (xcb_ewmh_get_supported_reply(&ewmh, xcb_ewmh_get_supported(&ewmh, screen), &supported, nullptr) ==
        0) {
        report.missing = {"_NET_SUPPORTED"};
        return report;
    }
    bool stack = false;
    bool active = false;
    for (std::uint32_t i = 0; i < supported.atoms_len; ++i) {
        stack = stack || supported.atoms[i] == ewmh._NET_CLIENT_LIST_STACKING;
        active = active || supported.atoms[i] == ewmh._NET_ACTIVE_WINDOW;
    }
    xcb_ewmh_get_atoms_reply_wipe(&supported);
    if (!stack)
        report.missing.push_back("_NET_CLIENT_LIST_STACKING");
    if (!active)
        report.missing.push_back("_NET_ACTIVE_WINDOW");
    return report;
}

} // namespace

Report describe(const std::string& displayName, std::chrono::milliseconds timeout) {
    // An X server that stopped answering would hold the asker forever: the question runs on a thread
    // of its own, left behind when it does not come back in time.
    auto answer = std::make_shared<std::promise<Report>>();
    auto future = answer->get_future();
    // The thread shares ownership of the promise and copies the name, so an answer after the
    // timeout still has somewhere to go.
    std::thread([answer, displayName] { answer->set_value(ask(displayName)); }).detach();
    if (future.wait_for(timeout) != std::future_status::ready)
        return {};
    return future.get();
}

bool followsWindows(const std::string& displayName, std::chrono::milliseconds timeout) {
    return describe(displayName, timeout).followsWindows();
}

} // namespace veltrip::WindowManagerCheck
