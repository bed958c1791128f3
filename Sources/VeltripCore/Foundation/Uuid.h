#pragma once

#include <string>
#include <string_view>

namespace veltrip::Uuid {

// A fresh random (version 4) UUID as 36 upper-case characters.
std::string make();
// Whether the text has exactly the form `make` gives.
bool isMadeForm(std::string_view text);

} // namespace veltrip::Uuid
