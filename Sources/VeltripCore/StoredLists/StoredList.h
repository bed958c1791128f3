#pragma once

#include "VeltripCore/Foundation/JsonCoding.h"

#include "VeltripPlatform/DefaultsSuite.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The stored lists the app writes and the menu program reads: one JSON array held as a data value
// under its key in the app-group defaults suite. Without that suite a list reads as empty and
// nothing is stored.
namespace veltrip::StoredList {

// The raw bytes under `key`; none when the suite is unavailable, the key is absent or its value is
// not data.
std::optional<std::string> read(const std::string& key);
// The same from a suite already opened (none: unavailable), such as a snapshot of it.
std::optional<std::string> read(const std::optional<DefaultsSuite>& suite, const std::string& key);

// Whether a list was stored, and the reason when it was not.
struct WriteResult {
    bool stored = false;
    std::string error;

    explicit operator bool() const { return stored; }
};

// Stores `bytes` under `key`. A value already there that `readable` rejects is kept under
// "<key>.unreadable" first, with one log line, so a list that this version cannot read is never
// silently lost.
[[nodiscard]] WriteResult write(const std::string& key, const std::string& bytes,
                                const std::function<bool(std::string_view)>& readable);

// The key an unreadable stored list is kept under.
std::string unreadableKey(const std::string& key);

// Compact JSON text of a list; none when a text in it is not valid UTF-8.
std::optional<std::string> encode(const nlohmann::ordered_json& list);

// Decodes a JSON array element by element; any bad element spoils the whole list.
template <class Element, class ElementReader>
std::optional<std::vector<Element>> decode(std::string_view bytes, ElementReader&& readElement) {
    return JsonCoding::decode(bytes, [&](const JsonCoding::json& document) {
        if (!document.is_array())
            throw JsonCoding::DecodeError("stored list is not an array");
        std::vector<Element> list;
        list.reserve(document.size());
        for (const auto& element : document)
            list.push_back(readElement(element));
        return list;
    });
}

} // namespace veltrip::StoredList
