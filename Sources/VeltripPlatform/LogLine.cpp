#include "VeltripPlatform/LogLine.h"

#include <fmt/format.h>

namespace veltrip::LogLine {

std::string escapingControlCharacters(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (char c : message) {
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
            else
                out += c;
        }
    }
    return out;
}

} // namespace veltrip::LogLine
