#pragma once

#include <optional>
#include <string>

namespace veltrip {

// The desktop's general clipboard, for plain text.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Empties the clipboard, then puts `text` on it as plain text.
    virtual void setString(const std::string& text) = 0;
    // The plain text on the clipboard; none when it holds no text.
    virtual std::optional<std::string> string() const = 0;
};

} // namespace veltrip
