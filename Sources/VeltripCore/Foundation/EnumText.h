#pragma once

#include <optional>
#include <string_view>

namespace veltrip {

// Enumerations with text values declare `std::string_view toString(E)` beside themselves and
// specialise this to read the text back; an unknown text gives none.
template <class E> std::optional<E> fromString(std::string_view text);

} // namespace veltrip
