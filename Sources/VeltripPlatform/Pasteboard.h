#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// The desktop's general clipboard, for plain text and images.
class Pasteboard {
public:
    // Pixels as 8-bit red, green, blue and alpha, rows top to bottom without padding.
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> rgba;
    };

    virtual ~Pasteboard() = default;

    // Empties the clipboard, then puts `text` on it as plain text.
    virtual void setString(const std::string& text) = 0;
    // The plain text on the clipboard; none when it holds no text.
    virtual std::optional<std::string> string() const = 0;
    // Replaces the whole content with the image in one step, offered in the desktop's image formats;
    // false when the clipboard did not take it, and then the earlier content stays.
    virtual bool setImage(const Image& image) = 0;
};

} // namespace veltrip
