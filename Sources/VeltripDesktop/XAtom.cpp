/*
 * Both public functions funnel into one blocking lookup that differs only in whether the server
 * may create the atom, so each call costs a round trip.
 */
#include "VeltripDesktop/XAtom.h"

#include <cstdint>
#include <cstdlib>

namespace veltrip::XAtom {

namespace {

// The length goes along with the pointer, so `name` needs no terminating zero; a failed request
// leaves `reply` null, which becomes XCB_ATOM_NONE.
xcb_atom_t lookUp(xcb_connection_t* connection, std::string_view name, bool onlyIfExists) {
    auto* reply = xcb_intern_atom_reply(connection,
                                        xcb_intern_atom(connection, onlyIfExists ? 1 : 0,
                                                        static_cast<std::uint16_t>(name.size()), name.data()),
                                        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

xcb_atom_t intern(xcb_connection_t* connection, std::string_view name) {
    return lookUp(connection, name, false);
}

xcb_atom_t existing(xcb_connection_t* connection, std::string_view name) {
    return lookUp(connection, name, true);
}

} // namespace veltrip::XAtom
