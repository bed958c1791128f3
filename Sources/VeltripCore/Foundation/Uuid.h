#pragma once

#include <string>

namespace veltrip::Uuid {

// A fresh random (version 4) UUID as 36 upper-case characters.
std::string make();

} // namespace veltrip::Uuid
