#pragma once

#include "VeltripPlatform/JsonEvents.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Reads JSON text into a document quickly: the app's history and the stored lists can be megabytes,
// and the menu program reads several lists every time a menu opens. It takes exactly the texts a
// strict reader takes (UTF-8 only, no comments, nothing after the value) and gives the same document,
// numbers kept as signed, unsigned or floating point as they are written.
namespace veltrip::JsonText {

// None when the text is not one well-formed JSON value.
std::optional<nlohmann::json> parse(std::string_view text);
// The same for a text whose top level is an object, read from `text` in place (the text is used up):
// each element of the list under the top-level key `listKey` goes to `element` as soon as it is read
// and is not kept, so a reader of a long list holds one element of it at a time beside the text. The
// document comes back with that list empty. None when the text is not one well-formed JSON value or
// `element` returned false.
std::optional<nlohmann::json> parseWithList(std::string&& text, std::string_view listKey,
                                            const std::function<bool(nlohmann::json&& element)>& element);
// Tells `events` the values of the text in order, and whether the text is one `parse` takes (false
// also when `events` stopped the reading).
bool read(std::string_view text, JsonEvents& events);
// The same for a text read in place (the text is used up), without a copy of it: the texts told are
// decoded where they stand.
bool read(std::string&& text, JsonEvents& events);

} // namespace veltrip::JsonText
