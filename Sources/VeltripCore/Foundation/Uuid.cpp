/*
 * Writes 16 random bytes as hyphenated hexadecimal, and checks text for that same layout with its
 * version and variant digits.
 */
#include "VeltripCore/Foundation/Uuid.h"

#include "VeltripPlatform/RandomBytes.h"

#include <array>
#include <cstdint>
#include <random>

namespace veltrip::Uuid {

std::string make() {
    std::array<std::uint8_t, 16> bytes{};
    // If the platform source fails, each byte takes the low eight bits of its own random_device
    // draw.
    if (!RandomBytes::fill(bytes)) {
        std::random_device device;
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(device());
    }
    // The high digit becomes 4: 0xAB turns into 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    // The top two bits become 10, so 0xFF turns into 0xBF.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before these bytes land at text positions 8, 13, 18 and 23, which isMadeForm
        // checks.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

bool isMadeForm(std::string_view text) {
    if (text.size() != 36)
        return false;
    const auto isDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : !isDigit(text[i]))
            return false;
    }
    // The version digit and the variant's two high bits.
    return text[14] == '4' && (text[19] == '8' || text[19] == '9' || text[19] == 'A' || text[19] == 'B');
}

} // namespace veltrip::Uuid
