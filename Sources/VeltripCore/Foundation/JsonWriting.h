#pragma once

#include <iterator>
#include <string>
#include <string_view>

// Writing JSON text straight from values, byte for byte as the document writer (nlohmann's `dump()`)
// writes it, for records whose lists run to a hundred thousand items: making a document of them first
// takes several times as long and as much memory.
namespace veltrip::JsonWriting {

// `text`, which must be UTF-8, quoted: quotes, backslashes and control characters escaped as the
// writer escapes them, the rest as it is.
void appendQuoted(std::string& out, std::string_view text);
// `"key":"text"`, after a comma unless it is the object's `first` member.
void appendMember(std::string& out, bool& first, std::string_view key, std::string_view text);
// `items` as a JSON list, each item's text written by `appendItem(out, item)`.
template <class Items, class AppendItem> std::string listOf(const Items& items, AppendItem appendItem) {
    std::string list = "[";
    for (auto item = std::begin(items); item != std::end(items); ++item) {
        if (item != std::begin(items))
            list += ',';
        appendItem(list, *item);
    }
    list += ']';
    return list;
}
// Puts `list` (a list's JSON text) in place of the empty list the writer wrote under `key` in
// `document`. The writer escapes every quote inside a text, so `"key":[]` stands only where it is a
// key; no member before it may hold an object with the same key.
void replaceEmptyList(std::string& document, std::string_view key, std::string_view list);

} // namespace veltrip::JsonWriting
