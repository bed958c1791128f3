/*
 * Assembles a PNG from its signature and three chunks, 62 bytes whatever size is claimed.
 */
#include "PngBytes.h"

#include <zlib.h>

namespace veltrip::testing {

namespace {

void put32(std::string& out, std::uint32_t value) {
    // Highest byte first, as PNG stores numbers: 800 becomes 00 00 03 20.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

std::string chunk(const std::string& type, const std::string& data) {
    std::string out;
    // The length counts the data alone, while the checksum below covers the type as well.
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    put32(out, static_cast<std::uint32_t>(
                   ::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    return out;
}

} // namespace

std::string claimedPng(int width, int height) {
    std::string header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, no interlace
    // The start of a zlib stream of zero rows, and no more.
    const std::string pixels("\x78\x9c\x63\x60\x18", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", pixels) +
           chunk("IEND", "");
}

} // namespace veltrip::testing
