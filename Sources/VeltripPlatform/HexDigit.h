#pragma once

namespace veltrip::HexDigit {

// The value of one hexadecimal digit, either case; -1 for anything else.
constexpr int value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace veltrip::HexDigit
