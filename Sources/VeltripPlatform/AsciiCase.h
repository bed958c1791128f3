#pragma once

#include <string>
#include <string_view>

// The case of the 52 ASCII letters, and of nothing else: every other byte, a UTF-8 sequence's included,
// stays as it is. For names and keys whose case rules are ASCII's (URI schemes, configuration words,
// file-type patterns) and for the fast path of texts that hold nothing else.
namespace veltrip::AsciiCase {

constexpr char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char uppered(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A letter in the other case; any other byte as it is.
constexpr char otherCase(char c) {
    return c >= 'a' && c <= 'z' ? uppered(c) : lowered(c);
}

inline std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = lowered(c);
    return out;
}

} // namespace veltrip::AsciiCase
