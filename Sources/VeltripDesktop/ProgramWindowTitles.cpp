/*
 * Asks the X server which windows are open and returns the titles of those that belong to one
 * program. The window manager's stacking list on the root window supplies the candidates; each
 * passes a process test and a hidden-state test before its title is read. Without a display, a
 * connection or a usable list the result is empty.
 */
#include "VeltripDesktop/ProgramWindowTitles.h"

#include "VeltripDesktop/XAtom.h"
#include "VeltripPlatform/ProcessProgram.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace veltrip::ProgramWindowTitles {

namespace {

// xcb allocates replies with malloc and leaves freeing them to the caller. A failed request gives
// null, which the wrapper holds without harm.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> Reply<T> wrap(T* reply) {
    return Reply<T>(reply, &std::free);
}

} // namespace

std::vector<std::string> read(const std::string& displayName, int process) {
    std::vector<std::string> titles;
    if (displayName.empty() && std::getenv("DISPLAY") == nullptr)
        return titles;
    // An empty name becomes null, so xcb takes the display from DISPLAY. xcb_connect returns an
    // object even when it fails, hence the separate error test and the disconnect on every return.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> xcb(
        xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(xcb.get()))
        return titles;
    const auto atom = [&](const char* name) { return XAtom::intern(xcb.get(), name); };
    // The length counts 32-bit units: 4096 of them make at most 16384 bytes, so one reply holds up
    // to 4096 window ids.
    const auto property = [&](xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
        return wrap(xcb_get_property_reply(
            xcb.get(), xcb_get_property(xcb.get(), 0, window, name, type, 0, 4096), nullptr));
    };
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb.get())).data->root;
    const xcb_atom_t pidAtom = atom("_NET_WM_PID"), stateAtom = atom("_NET_WM_STATE"),
                     hiddenAtom = atom("_NET_WM_STATE_HIDDEN"), nameAtom = atom("_NET_WM_NAME"),
                     utf8 = atom("UTF8_STRING");
    auto stack = property(root, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    // A missing property still gets a reply, with format 0, so the format is tested as well as the
    // pointer.
    if (!stack || stack->format != 32)
        return titles;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(stack.get()));
    // The list runs bottom to top.
    for (int i = xcb_get_property_value_length(stack.get()) / 4 - 1; i >= 0; --i) {
        auto pid = property(windows[i], pidAtom, XCB_ATOM_CARDINAL);
        // The value is read as one 32-bit number, so exactly 4 bytes must be there. A window
        // without a process id is skipped.
        if (!pid || xcb_get_property_value_length(pid.get()) != 4 ||
            !ProcessProgram::sameAs(
                static_cast<int>(*static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get()))),
                process))
            continue;
        auto state = property(windows[i], stateAtom, XCB_ATOM_ATOM);
        // A window without this property counts as not hidden and stays in the list.
        if (state && state->format == 32) {
            const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(state.get()));
            const int count = xcb_get_property_value_length(state.get()) / 4;
            if (std::find(states, states + count, hiddenAtom) != states + count)
                continue;
        }
        auto title = property(windows[i], nameAtom, utf8);
        if (!title || title->format != 8) {
            titles.emplace_back();
            continue;
        }
        // Property text has no terminating zero, so its length is passed along.
        titles.emplace_back(static_cast<const char*>(xcb_get_property_value(title.get())),
                            static_cast<std::size_t>(xcb_get_property_value_length(title.get())));
    }
    return titles;
}

} // namespace veltrip::ProgramWindowTitles
