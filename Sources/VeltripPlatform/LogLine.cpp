#include "VeltripPlatform/LogLine.h"

#include <algorithm>

#include <fmt/format.h>

namespace veltrip::LogLine {

namespace {

unsigned char byteAt(std::string_view text, std::size_t index) {
    return static_cast<unsigned char>(text[index]);
}

// The length of the well-formed UTF-8 sequence `text` starts with; 0 when it starts with none
// (overlong forms, surrogates and code points past U+10FFFF are not well-formed).
std::size_t sequenceLength(std::string_view text) {
    const unsigned char lead = byteAt(text, 0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : low;
        high = lead == 0xed ? 0x9f : high;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : low;
        high = lead == 0xf4 ? 0x8f : high;
    } else {
        return 0;
    }
    if (text.size() < length || byteAt(text, 1) < low || byteAt(text, 1) > high)
        return 0;
    for (std::size_t index = 2; index < length; ++index) {
        if (byteAt(text, index) < 0x80 || byteAt(text, index) > 0xbf)
            return 0;
    }
    return length;
}

// U+0080 to U+009F, which a terminal may take as commands.
bool isC1Control(std::string_view text, std::size_t length) {
    return length == 2 && byteAt(text, 0) == 0xc2 && byteAt(text, 1) <= 0x9f;
}

bool isC0Control(unsigned char byte) {
    return byte < 0x20 || byte == 0x7f;
}

} // namespace

std::string escapingControlCharacters(std::string_view message) {
    // Most lines are printable ASCII, which stays as it is: a job's hundred thousand lines skip the
    // character-by-character pass.
    if (std::all_of(message.begin(), message.end(), [](char c) { return c >= 0x20 && c < 0x7f; }))
        return std::string(message);
    std::string out;
    out.reserve(message.size());
    while (!message.empty()) {
        const unsigned char first = byteAt(message, 0);
        const std::size_t length = sequenceLength(message);
        if (length == 0) {
            out += fmt::format("\\x{{{:x}}}", first);
            message.remove_prefix(1);
            continue;
        }
        switch (first) {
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
            if (isC0Control(first))
                out += fmt::format("\\u{{{:x}}}", first);
            else if (isC1Control(message, length))
                out += fmt::format("\\u{{{:x}}}", byteAt(message, 1));
            else
                out.append(message.substr(0, length));
        }
        message.remove_prefix(length);
    }
    return out;
}

} // namespace veltrip::LogLine
