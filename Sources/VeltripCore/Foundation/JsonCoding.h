#pragma once

#include "VeltripCore/Foundation/Date.h"
#include "VeltripCore/Foundation/EnumText.h"

#include "VeltripPlatform/JsonText.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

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
