#pragma once

#include <string_view>

namespace veltrip {

// What a reader of a JSON text is told, value by value in the text's order (JsonText::read): a reader
// that needs a small part of a large text takes it from here without the whole document being built.
// Texts are valid UTF-8 and stay valid until the reading ends. Each returns false to stop the reading.
class JsonEvents {
public:
    virtual ~JsonEvents() = default;
    // null, true or false, or a number.
    virtual bool scalar(bool isNumber) = 0;
    virtual bool string(std::string_view text) = 0;
    virtual bool key(std::string_view text) = 0;
    virtual bool startObject() = 0;
    virtual bool endObject() = 0;
    virtual bool startArray() = 0;
    virtual bool endArray() = 0;
};

} // namespace veltrip
