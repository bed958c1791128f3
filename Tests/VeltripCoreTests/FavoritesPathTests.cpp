/*
 * Checks the text rules for favourite paths through two tables of input and expected output. The
 * cases work on strings alone and touch no disk.
 */
#include "VeltripCore/Destinations/Favorites.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

TEST(FavoritesPath, NormalizeTrimsAndStripsTrailingSlashes) {
    struct Case {
        std::string input, expected;
    };
    // Blanks go first, then trailing slashes, but a path made only of slashes keeps one. Dot
    // components, a leading tilde and letter case stay as written.
    const Case cases[] = {
        {" /Users/a/Docs// ", "/Users/a/Docs"},
        {"/", "/"},
        {"///", "/"},
        {"  \n", ""},
        {"", ""},
        {"\t/a/./b/../c/\n", "/a/./b/../c"},
        {"~/Work/", "~/Work"},
        {"/Case/Kept", "/Case/Kept"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Favorites::normalizePath(c.input), c.expected) << c.input;
}

TEST(FavoritesPath, DefaultLabelNamesTheLastComponent) {
    struct Case {
        std::string input, expected;
    };
    // The label comes from the normalized path, so a trailing slash or blank changes nothing; a
    // blank path gets a fixed word.
    const Case cases[] = {
        {"", "Destination"},
        {"   ", "Destination"},
        {"/", "/"},
        {"//", "/"},
        {"/Users/a/Pictures", "Pictures"},
        {"/Users/a/Pictures/ ", "Pictures"},
        {"/Users/a/Library/Mobile Documents/com~apple~CloudDocs", "iCloud Drive"},
        {"/Users/a/Library/Mobile Documents/com~apple~CloudDocs/", "iCloud Drive"},
        {"relative", "relative"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Favorites::defaultLabel(c.input), c.expected) << c.input;
}

} // namespace
} // namespace veltrip
