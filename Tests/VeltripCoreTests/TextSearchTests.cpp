/*
 * Tests the Unicode-aware text helpers and the regular expression wrapper. Splitting and replacing
 * keep the original text, including bytes that are not valid UTF-8. Searching works on a folded
 * key in which letter case and accents no longer matter, and it is checked through two routes that
 * must agree. Regular expressions ignore case but still tell accented letters apart from plain
 * ones in their pattern.
 */
#include "VeltripCore/Foundation/RegularExpression.h"
#include "VeltripCore/Foundation/Text.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

TEST(TextSearch, WhiteSpaceSeparatedRuns) {
    using Runs = std::vector<std::string>;
    EXPECT_EQ(Text::whiteSpaceSeparated("  My   Trip "), (Runs{"My", "Trip"}));
    // The no-break space and the ideographic space separate words just like a tab or a newline.
    EXPECT_EQ(Text::whiteSpaceSeparated("a\tb\nc\u00a0d\u3000e"), (Runs{"a", "b", "c", "d", "e"}));
    // Text of nothing but white space gives no runs, not one empty run.
    EXPECT_EQ(Text::whiteSpaceSeparated(" \t "), Runs{});
    // The stray byte counts as part of the word, so it doesn't split the text and isn't lost.
    EXPECT_EQ(Text::whiteSpaceSeparated("bad\xff byte"), (Runs{"bad\xff", "byte"}));
}

TEST(TextSearch, ReplacingOccurrences) {
    struct Case {
        std::string text, find, replacement, expected;
    };
    // Replacing is one pass from left to right that does not look at its own output: "aaaa" has
    // matches at 0 and 2 and gives "aa", which is not reduced again. An empty search text changes
    // nothing. Composed and decomposed accents match each other, while case must agree.
    const Case cases[] = {
        {"Banana", "a", "b", "Bbnbnb"},
        {"Banana", "A", "b", "Banana"},
        {"aaaa", "aa", "a", "aa"},
        {"abc", "", "x", "abc"},
        {"caf\u00e9 caf\u00e9", "cafe\u0301", "x", "x x"},
        {"cafe\u0301", "caf\u00e9", "tea", "tea"},
        {"cafe\u0301", "e", "x", "cafe\u0301"}, // the accent belongs to the e
        {"\u00e9t\u00e9", "\u00e9", "e", "ete"},
        {"a\r\nb", "\r\n", " ", "a b"},
        {"na\xffme\xff", "me", "ME", "na\xffME\xff"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text::replacingOccurrences(c.text, c.find, c.replacement), c.expected) << c.text;
    // Without a match the text comes back byte for byte, even in another normal form.
    EXPECT_EQ(Text::replacingOccurrences("cafe\u0301 \xff", "z\u00e9", "x"), "cafe\u0301 \xff");
}

TEST(TextSearch, FoldedForSearchIgnoresLetterCaseAndDiacritics) {
    // The in-place test of a text against a key says what comparing the two keys says.
    const auto contains = [](std::string_view text, std::string_view find) {
        // foldedContains takes the text as it is but expects a key that is already folded, so the
        // key is prepared here once for both routes.
        const std::string key = Text::foldedForSearch(find);
        const bool found = Text::foldedForSearch(text).find(key) != std::string::npos;
        EXPECT_EQ(Text::foldedContains(text, key), found) << text << " / " << find;
        return found;
    };
    EXPECT_TRUE(contains("Café.txt", "cafe"));
    EXPECT_TRUE(contains("cafe\u0301", "CAFÉ"));
    EXPECT_TRUE(contains("Cafe", "café"));
    // "ß" folds to "ss", which lengthens the text; the search works in both directions, as the
    // "STRASSE-Plan.TXT" case shows.
    EXPECT_TRUE(contains("Straße", "STRASSE"));
    EXPECT_TRUE(contains("İstanbul", "istanbul"));
    EXPECT_TRUE(contains("Ångström", "angstrom"));
    EXPECT_FALSE(contains("Café", "cafes"));
    EXPECT_TRUE(contains("STRASSE-Plan.TXT", "straße"));
    // An empty search text is found in any text, unlike in replacingOccurrences, where it matches
    // nothing.
    EXPECT_TRUE(contains("Report 2024", ""));
    EXPECT_FALSE(contains("Report", "report 2"));
    // "ø" is a letter of its own in Unicode, not an "o" with a separable accent, so folding keeps
    // the two apart.
    EXPECT_FALSE(contains("Ole", "øle"));
    // A syllable stays whole: its first part is not found inside it.
    EXPECT_FALSE(contains("\uac01", "\uac00"));
    EXPECT_EQ(Text::foldedForSearch("MiXeD 42"), "mixed 42");
}

TEST(TextSearch, RegularExpressionsIgnoreCaseAndAreNotAnchored) {
    auto img = RegularExpression::caseInsensitive("^img");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->findsMatch("IMG_0001.jpg"), true);
    // Ignoring case doesn't loosen the pattern's own anchor: "img" is there, but not at the start.
    EXPECT_EQ(img->findsMatch("a.img"), false);
    auto middle = RegularExpression::caseInsensitive("\\d{3}");
    ASSERT_TRUE(middle);
    // The three digits are found in the middle, so a pattern need not cover the whole text.
    EXPECT_EQ(middle->findsMatch("scan 123 final"), true);
    EXPECT_EQ(middle->findsMatch("scan 12"), false);
    auto accent = RegularExpression::caseInsensitive("É");
    ASSERT_TRUE(accent);
    // Case is ignored beyond ASCII as well: "É" finds "é".
    EXPECT_EQ(accent->findsMatch("café"), true);
    // An unclosed set and an unfinished group name are syntax errors, reported as an empty result
    // when the expression is created.
    EXPECT_FALSE(RegularExpression::caseInsensitive("["));
    EXPECT_FALSE(RegularExpression::caseInsensitive("(?<name"));
}

} // namespace
} // namespace veltrip
