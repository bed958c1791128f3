/*
 * Resolves an atom name with one request and a wait for its reply.
 */
#include "InternAtom.h"

#include <cstdint>
#include <cstdlib>

namespace veltrip::testing {

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // The caller owns an XCB reply; freeing null does nothing.
    std::free(reply);
    return atom;
}

} // namespace veltrip::testing
