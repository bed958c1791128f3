#include "VeltripCore/Foundation/LogFormat.h"

#include <fmt/format.h>

namespace veltrip::LogFormat {

std::string list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += '"';
        for (char c : items[i]) {
            switch (c) {
            case '"':
            case '\\':
                out += '\\';
                out += c;
                break;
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
                // Other control characters would break the one-line-per-event log.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                    out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
                else
                    out += c;
            }
        }
        out += '"';
    }
    out += ']';
    return out;
}

} // namespace veltrip::LogFormat
