#include "VeltripCore/Foundation/Uuid.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <sys/random.h>
#include <unistd.h>

namespace veltrip::Uuid {

namespace {

// A job of a hundred thousand items names each of them: the kernel's random bytes come sixteen names
// at a time (a request it always fills whole), not one call per name. A forked process draws its own
// block, so it never repeats its parent's next names.
bool takeRandom(std::array<std::uint8_t, 16>& out) {
    struct Block {
        std::array<std::uint8_t, 256> bytes{};
        std::size_t used = 256;
        pid_t owner = 0;
    };
    thread_local Block block;
    const pid_t self = ::getpid();
    if (block.owner != self || block.used + out.size() > block.bytes.size()) {
        if (getrandom(block.bytes.data(), block.bytes.size(), 0) != static_cast<ssize_t>(block.bytes.size()))
            return false;
        block.used = 0;
        block.owner = self;
    }
    std::copy_n(block.bytes.begin() + static_cast<std::ptrdiff_t>(block.used), out.size(), out.begin());
    block.used += out.size();
    return true;
}

} // namespace

std::string make() {
    std::array<std::uint8_t, 16> bytes{};
    if (!takeRandom(bytes)) {
        std::random_device device;
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(device());
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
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
