#pragma once

#include <xcb/xcb.h>

#include <string_view>

// X atoms by name, as the server has them.
namespace veltrip::XAtom {

// The atom for `name`, made if the server has none yet; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t intern(xcb_connection_t* connection, std::string_view name);
// The atom for `name` only when some client made it already (a property nobody set has none);
// XCB_ATOM_NONE otherwise.
xcb_atom_t existing(xcb_connection_t* connection, std::string_view name);

} // namespace veltrip::XAtom
