#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

namespace veltrip {

// A value that is neither text nor a container, as a strict reader reads it: null, true or false, a
// number without a fraction or exponent as an integer (unsigned when not negative), any other number
// as floating point.
using JsonScalar = std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double>;

// What a reader of a JSON text is told, value by value in the text's order (JsonText::read): a reader
// that needs a small part of a large text takes it from here without the whole document being built.
// Texts are valid UTF-8 and stay valid until the reading ends. Each returns false to stop the reading.
class JsonEvents {
public:
    virtual ~JsonEvents() = default;
    virtual bool scalar(const JsonScalar& value) = 0;
    virtual bool string(std::string_view text) = 0;
    virtual bool key(std::string_view text) = 0;
    virtual bool startObject() = 0;
    virtual bool endObject() = 0;
    virtual bool startArray() = 0;
    virtual bool endArray() = 0;

    static bool isNumber(const JsonScalar& value) {
        return !std::holds_alternative<std::nullptr_t>(value) && !std::holds_alternative<bool>(value);
    }
};

} // namespace veltrip
