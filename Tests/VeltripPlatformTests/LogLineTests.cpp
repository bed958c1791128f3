#include "VeltripPlatform/LogLine.h"

#include <gtest/gtest.h>

#include <random>

namespace veltrip {
namespace {

using namespace std::string_literals;

// Reads the escapes back, for text that held no backslash of its own.
std::string unescaped(std::string_view line) {
    std::string out;
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at] != '\\') {
            out += line[at];
            continue;
        }
        const char kind = line[at + 1];
        if (kind == 'n' || kind == 't' || kind == 'r' || kind == '0') {
            out += kind == 'n' ? '\n' : kind == 't' ? '\t' : kind == 'r' ? '\r' : '\0';
            ++at;
            continue;
        }
        const std::size_t close = line.find('}', at);
        const unsigned value = std::stoul(std::string(line.substr(at + 3, close - at - 3)), nullptr, 16);
        if (kind == 'x' || value < 0x80) {
            out += static_cast<char>(value);
        } else {
            out += static_cast<char>(0xc0 | (value >> 6));
            out += static_cast<char>(0x80 | (value & 0x3f));
        }
        at = close;
    }
    return out;
}

// C0 and C1 controls and DEL count as controls.
bool isUTF8WithoutControls(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x20 || lead == 0x7f || (lead >= 0x80 && (lead < 0xc2 || lead > 0xf4)))
            return false;
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        if (at + length > text.size())
            return false;
        if (lead == 0xc2 && static_cast<unsigned char>(text[at + 1]) <= 0x9f)
            return false;
        for (std::size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80)
                return false;
        }
        at += length;
    }
    return true;
}

TEST(LogLine, EscapesWhatWouldBreakTheLineOrTheTextAndNothingElse) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain /h/März — 😀.txt \\ kept", "plain /h/März — 😀.txt \\ kept"},
        {"a\nb\tc\rd"s + '\0' + "e", "a\\nb\\tc\\rd\\0e"},
        {"bell\a esc\x1b del\x7f", "bell\\u{7} esc\\u{1b} del\\u{7f}"},
        // C1 controls, which a terminal may obey, in their UTF-8 form, among them the first and the
        // last; a no-break space, just past them, is text.
        {"csi\xc2\x9b"
         "2J next\xc2\xa0space",
         "csi\\u{9b}2J next\xc2\xa0space"},
        {"pad\xc2\x80"
         "first \xc2\x9f"
         "last",
         "pad\\u{80}first \\u{9f}last"},
        // Bytes outside UTF-8, one escape each: Latin-1, a lone continuation byte, a cut sequence, an
        // overlong slash, a surrogate and a code point past U+10FFFF.
        {"caf\xe9.txt", "caf\\x{e9}.txt"},
        {"\x80x", "\\x{80}x"},
        {"cut\xe2\x82", "cut\\x{e2}\\x{82}"},
        {"over\xc0\xaflong", "over\\x{c0}\\x{af}long"},
        {"sur\xed\xa0\x80", "sur\\x{ed}\\x{a0}\\x{80}"},
        {"big\xf4\x90\x80\x80", "big\\x{f4}\\x{90}\\x{80}\\x{80}"},
        // Text escaped already, as a printed list is, stays as it is.
        {R"(["two\nlines", "C:\\dir", "caf\x{e9}"])", R"(["two\nlines", "C:\\dir", "caf\x{e9}"])"},
    };
    for (const auto& [message, expected] : cases) {
        const std::string line = LogLine::escapingControlCharacters(message);
        EXPECT_EQ(line, expected) << message;
        EXPECT_EQ(LogLine::escapingControlCharacters(line), line) << message;
    }
}

// Any bytes give one line of UTF-8 that escaping again leaves alone, and, without backslashes of
// their own, come back byte for byte.
TEST(LogLine, AnyBytesGiveOneLineOfTextThatGivesThemBack) {
    std::mt19937 random(20261217);
    // Mostly bytes the escape treats specially, so that they meet each other often.
    const std::string alphabet =
        "ntrux0{}a \n\t\r\x1b\x7f\xc2\x9b\xa0\xe2\x82\xac\xed\xf0\x9f\x98\x80\xff"s + '\0';
    for (int round = 0; round < 20000; ++round) {
        std::string message;
        const std::size_t length = random() % 12;
        for (std::size_t i = 0; i < length; ++i)
            message += alphabet[random() % alphabet.size()];
        const std::string line = LogLine::escapingControlCharacters(message);
        ASSERT_TRUE(isUTF8WithoutControls(line)) << line;
        ASSERT_EQ(LogLine::escapingControlCharacters(line), line);
        ASSERT_EQ(unescaped(line), message) << line;
    }
}

} // namespace
} // namespace veltrip
