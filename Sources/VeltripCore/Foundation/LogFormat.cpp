/*
 * Builds the bracketed, quoted list in one pass over the items, then sends the finished string
 * through the control character escaping once.
 */
#include "VeltripCore/Foundation/LogFormat.h"

#include "VeltripPlatform/LogLine.h"

namespace veltrip::LogFormat {

std::string list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += '"';
        for (char c : items[i]) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    out += ']';
    // Escaping comes after the quoting loop, so the backslashes it adds are not doubled.
    return LogLine::escapingControlCharacters(out);
}

} // namespace veltrip::LogFormat
