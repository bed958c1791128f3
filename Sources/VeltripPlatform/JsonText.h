#pragma once

#include "VeltripPlatform/JsonEvents.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

// Reads JSON text into a document quickly: the app's history and the stored lists can be megabytes,
// and the menu program reads several lists every time a menu opens. It takes exactly the texts a
// strict reader takes (UTF-8 only, no comments, nothing after the value) and gives the same document,
// numbers kept as signed, unsigned or floating point as they are written.
namespace veltrip::JsonText {

// None when the text is not one well-formed JSON value.
std::optional<nlohmann::json> parse(std::string_view text);
// Tells `events` the values of the text in order, and whether the text is one `parse` takes (false
// also when `events` stopped the reading).
bool read(std::string_view text, JsonEvents& events);

} // namespace veltrip::JsonText
