#pragma once

#include <xcb/xcb.h>

#include <string_view>

namespace veltrip::testing {

// The atom the server has for `name`, made if it has none yet; XCB_ATOM_NONE when the server does
// not answer.
xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name);

} // namespace veltrip::testing
