/*
 * Checks that LogFormat::list writes a list of strings as one bracketed line of double-quoted
 * items, with control characters, quotes and backslashes escaped.
 */
#include "VeltripCore/Foundation/LogFormat.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

TEST(LogFormat, QuotesEachItemAndEscapesWhatWouldBreakTheLine) {
    struct Case {
        std::vector<std::string> items;
        std::string expected;
    };
    // The expected texts are raw strings, so \n in them is a backslash and a letter. The NUL item
    // passes its length, 8, because a plain C string would end at "nul".
    const Case cases[] = {
        {{}, "[]"},
        {{"/a", "/b c"}, R"(["/a", "/b c"])"},
        {{R"(say "hi")"}, R"(["say \"hi\""])"},
        {{R"(C:\dir)"}, R"(["C:\\dir"])"},
        {{"two\nlines", "tab\tand\rreturn"}, R"(["two\nlines", "tab\tand\rreturn"])"},
        {{std::string("nul\0byte", 8)}, R"(["nul\0byte"])"},
        {{"esc\x1b", "del\x7f"}, R"(["esc\u{1b}", "del\u{7f}"])"},
        {{"Überweisung — März"}, R"(["Überweisung — März"])"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogFormat::list(c.items), c.expected);
}

} // namespace
} // namespace veltrip
