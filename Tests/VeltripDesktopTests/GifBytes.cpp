/*
 * Builds small GIFs block by block and reads the block structure of GIFs back. makeGif() writes
 * the header, the colour table, an optional loop block and then each frame, whose pixels
 * literalCodes() turns into a code stream that is cut into sub-blocks. readGif() walks the blocks
 * in file order and steps over pixel data without decoding it. It takes table sizes from the file
 * itself, so it can also follow GIFs that makeGif() did not write.
 */
#include "GifBytes.h"

namespace veltrip::testing {

namespace {

// GIF stores the low byte first: 300 becomes 0x2C, 0x01. Bits above the sixteenth are dropped.
void putShort(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// LZW with 2-bit pixels: 3-bit codes, and a clear code before every second literal keeps the code
// width from growing.
std::string literalCodes(int pixelCount, int colour) {
    // Pixels use codes 0 to 3, so the two control codes come right after them. A colour outside
    // that range would be read as something other than a pixel.
    constexpr int clear = 4;
    constexpr int end = 5;
    std::vector<int> codes;
    for (int index = 0; index < pixelCount; ++index) {
        if (index % 2 == 0)
            codes.push_back(clear);
        codes.push_back(colour);
    }
    codes.push_back(end);
    std::string out;
    unsigned accumulator = 0;
    int bits = 0;
    for (int code : codes) {
        // Codes are packed from the lowest bit up: 4, 1, 1 give 4 + 8 + 64 = 0x4C as the first
        // byte, with one bit carried over.
        accumulator |= unsigned(code) << bits;
        bits += 3;
        while (bits >= 8) {
            out += static_cast<char>(accumulator & 0xFF);
            accumulator >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        out += static_cast<char>(accumulator & 0xFF);
    return out;
}

} // namespace

std::string makeGif(int width, int height, const std::vector<GifFrame>& frames, std::optional<int> loop) {
    std::string out = "GIF89a";
    putShort(out, width);
    putShort(out, height);
    // The length is given because the text holds zero bytes. 0xF1 announces a colour table of 2 <<
    // 1 = 4 entries, which is the 12 bytes that follow.
    out += std::string("\xF1\0\0", 3);
    out += std::string("\xFF\0\0\0\0\xFF\0\xFF\0\xFF\xFF\xFF", 12);
    if (loop) {
        // An 11-byte sub-block with the name, then a 3-byte one: a 1 and the two bytes of the loop
        // count.
        out += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        putShort(out, *loop);
        out += '\0';
    }
    for (const auto& frame : frames) {
        if (frame.delayCentiseconds) {
            out += std::string("\x21\xF9\x04\0", 4);
            putShort(out, *frame.delayCentiseconds);
            out += std::string("\0\0", 2);
        }
        out += '\x2C';
        putShort(out, 0);
        putShort(out, 0);
        putShort(out, width);
        putShort(out, height);
        out += std::string("\0\x02", 2);
        const std::string data = literalCodes(width * height, frame.colour);
        // A sub-block's length is a single byte, so 600 bytes go out as 255, 255 and 90. The zero
        // after the loop ends the chain.
        for (std::size_t at = 0; at < data.size(); at += 255) {
            const std::string chunk = data.substr(at, 255);
            out += static_cast<char>(chunk.size());
            out += chunk;
        }
        out += '\0';
    }
    out += '\x3B';
    return out;
}

std::optional<GifFacts> readGif(const std::string& bytes) {
    std::size_t at = 0;
    // Neither reader checks bounds, so has() or the size check must come first. The cast keeps
    // bytes above 127 from turning negative.
    auto byte = [&](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
    auto shortAt = [&](std::size_t index) { return byte(index) | (byte(index + 1) << 8); };
    auto has = [&](std::size_t count) { return at + count <= bytes.size(); };
    // The data sub-blocks that follow a block; their contents one after another.
    auto subBlocks = [&]() -> std::optional<std::vector<std::string>> {
        // On success `at` stands just past the zero that ends the chain. Running out of bytes
        // before that zero gives nullopt.
        std::vector<std::string> blocks;
        while (has(1)) {
            const std::size_t size = byte(at++);
            if (size == 0)
                return blocks;
            if (!has(size))
                return std::nullopt;
            blocks.push_back(bytes.substr(at, size));
            at += size;
        }
        return std::nullopt;
    };
    if (bytes.size() < 13 || bytes.compare(0, 3, "GIF") != 0)
        return std::nullopt;
    GifFacts facts;
    facts.width = shortAt(6);
    facts.height = shortAt(8);
    const int packed = byte(10);
    // With 0xF1 the table takes 3 * (2 << 1) = 12 bytes, so blocks start at 25. A table reaching
    // past the end fails at the next has().
    at = 13 + ((packed & 0x80) != 0 ? 3 * (2 << (packed & 7)) : 0);
    std::optional<int> pendingDelay;
    while (has(1)) {
        const int introducer = byte(at++);
        // The trailer is the one way to succeed, so a file cut off before it gives nullopt.
        if (introducer == 0x3B)
            return facts;
        if (introducer == 0x21) {
            if (!has(1))
                return std::nullopt;
            const int label = byte(at++);
            const auto blocks = subBlocks();
            if (!blocks)
                return std::nullopt;
            if (label == 0xF9 && !blocks->empty() && (*blocks)[0].size() >= 3)
                pendingDelay = static_cast<unsigned char>((*blocks)[0][1]) |
                               (static_cast<unsigned char>((*blocks)[0][2]) << 8);
            if (label == 0xFF && blocks->size() >= 2 && (*blocks)[0] == "NETSCAPE2.0" &&
                (*blocks)[1].size() >= 3)
                facts.loop = static_cast<unsigned char>((*blocks)[1][1]) |
                             (static_cast<unsigned char>((*blocks)[1][2]) << 8);
            continue;
        }
        // Nine descriptor bytes and the code size must be there before they are read.
        if (introducer != 0x2C || !has(10))
            return std::nullopt;
        const int framePacked = byte(at + 8);
        at += 9 + ((framePacked & 0x80) != 0 ? 3 * (2 << (framePacked & 7)) : 0);
        ++at; // the code size
        if (!subBlocks())
            return std::nullopt;
        // A delay belongs to the next picture only. Resetting it makes a frame without a control
        // block show as none rather than inherit the previous delay.
        facts.delays.push_back(pendingDelay);
        pendingDelay.reset();
    }
    return std::nullopt;
}

} // namespace veltrip::testing
