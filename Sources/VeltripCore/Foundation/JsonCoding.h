#pragma once

#include "VeltripCore/Foundation/Date.h"
#include "VeltripCore/Foundation/EnumText.h"
#include "VeltripCore/Foundation/Text.h"

#include "VeltripPlatform/JsonText.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Helpers for the stored records' JSON form: field names as keys, absent optionals left out (an
// absent key and a null both read as unset), enumerations as their texts, dates as seconds since
// 2001. Record decoders may throw nlohmann's exceptions; `decode` is the boundary that turns any
// decoding error into "no value", so no exception leaves the core.
namespace veltrip::JsonCoding {

using json = nlohmann::json;

// Thrown (and caught by `decode`) when a value is present but unusable.
struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline const json& required(const json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || object[key].is_null())
        throw DecodeError(std::string("missing key ") + key);
    return object[key];
}

template <class T> T requiredValue(const json& object, const char* key) {
    return required(object, key).get<T>();
}

template <class T> std::optional<T> optionalValue(const json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || object[key].is_null())
        return std::nullopt;
    return object[key].get<T>();
}

template <class T> void setOptional(json& object, const char* key, const std::optional<T>& value) {
    if (value)
        object[key] = *value;
}

// File names are bytes, and JSON carries only UTF-8. Such a text is written twice: under its key
// as it would be shown (U+FFFD in place of the bytes), for readers that know no better, and under
// "<key>Bytes" with "%" and every byte outside printable ASCII as "%XX", which gives the bytes back.
// A text that is UTF-8 is written once, as before, so older files and readers stay as they were.
inline std::string escapedBytes(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size() + 16);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E || byte == '%') {
            escaped += '%';
            escaped += hex[byte >> 4];
            escaped += hex[byte & 0x0F];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

inline std::string unescapedBytes(std::string_view escaped) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::string bytes;
    bytes.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '%') {
            bytes += escaped[i];
            continue;
        }
        const int high = i + 2 < escaped.size() ? digit(escaped[i + 1]) : -1;
        const int low = high < 0 ? -1 : digit(escaped[i + 2]);
        if (low < 0)
            throw DecodeError("broken escape in a byte text");
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return bytes;
}

inline std::string bytesKey(const char* key) {
    return std::string(key) + "Bytes";
}

inline void setText(json& object, const char* key, std::string_view text) {
    if (Text::isValidUTF8(text)) {
        object[key] = text;
        return;
    }
    object[key] = Text::withReplacementCharacters(text);
    object[bytesKey(key)] = escapedBytes(text);
}

inline void setOptionalText(json& object, const char* key, const std::optional<std::string>& text) {
    if (text)
        setText(object, key, *text);
}

// The bytes as written by setText; a "<key>Bytes" that is there must be whole.
inline std::optional<std::string> optionalText(const json& object, const char* key) {
    if (!object.is_object())
        return std::nullopt;
    const std::string escapedKey = bytesKey(key);
    if (object.contains(escapedKey) && !object[escapedKey].is_null()) {
        if (!object[escapedKey].is_string())
            throw DecodeError(escapedKey + " is not a text");
        return unescapedBytes(object[escapedKey].get_ref<const std::string&>());
    }
    return optionalValue<std::string>(object, key);
}

inline std::string requiredText(const json& object, const char* key) {
    if (auto text = optionalText(object, key))
        return *text;
    throw DecodeError(std::string("missing key ") + key);
}

// A list of texts the same way: "<key>Bytes" holds the whole list escaped when any of them is not
// UTF-8. None or null reads as an empty list.
inline void setTexts(json& object, const char* key, const std::vector<std::string>& texts) {
    json shown = json::array();
    bool allValid = true;
    for (const auto& text : texts) {
        allValid = allValid && Text::isValidUTF8(text);
        shown.push_back(Text::withReplacementCharacters(text));
    }
    object[key] = std::move(shown);
    if (allValid)
        return;
    json escaped = json::array();
    for (const auto& text : texts)
        escaped.push_back(escapedBytes(text));
    object[bytesKey(key)] = std::move(escaped);
}

inline std::vector<std::string> optionalTexts(const json& object, const char* key) {
    if (!object.is_object())
        return {};
    const std::string escapedKey = bytesKey(key);
    const bool escaped = object.contains(escapedKey) && !object[escapedKey].is_null();
    const std::string used = escaped ? escapedKey : std::string(key);
    if (!object.contains(used) || object[used].is_null())
        return {};
    const auto& list = object[used];
    if (!list.is_array())
        throw DecodeError(used + " is not a list");
    std::vector<std::string> texts;
    texts.reserve(list.size());
    for (const auto& value : list) {
        if (!value.is_string())
            throw DecodeError(used + " holds something other than a text");
        const auto& text = value.get_ref<const std::string&>();
        texts.push_back(escaped ? unescapedBytes(text) : text);
    }
    return texts;
}

inline json fromDate(Date date) {
    return date.secondsSince2001;
}
inline Date toDate(const json& value) {
    if (!value.is_number())
        throw DecodeError("date is not a number");
    return Date{value.get<double>()};
}
inline Date requiredDate(const json& object, const char* key) {
    return toDate(required(object, key));
}
inline std::optional<Date> optionalDate(const json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || object[key].is_null())
        return std::nullopt;
    return toDate(object[key]);
}

template <class E> E toEnum(const json& value) {
    if (!value.is_string())
        throw DecodeError("enumeration value is not a text");
    auto parsed = fromString<E>(value.get<std::string>());
    if (!parsed)
        throw DecodeError("unknown enumeration text " + value.get<std::string>());
    return *parsed;
}
template <class E> E requiredEnum(const json& object, const char* key) {
    return toEnum<E>(required(object, key));
}
template <class E> std::optional<E> optionalEnum(const json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || object[key].is_null())
        return std::nullopt;
    return toEnum<E>(object[key]);
}

// Parses `bytes` and runs `reader` on the document; any parse or decoding error gives none.
template <class Reader>
auto decode(std::string_view bytes, Reader&& reader) -> std::optional<decltype(reader(json()))> {
    try {
        const auto document = JsonText::parse(bytes);
        if (!document)
            return std::nullopt;
        return reader(*document);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace veltrip::JsonCoding
