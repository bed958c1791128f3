/*
 * Checks the Text functions on Unicode input and on bytes that are not UTF-8. Most tests pass a
 * literal to a function and compare the result, several of them through a table whose input is
 * printed on failure. The cases stand alone and share no state. One rule recurs: bytes that do not
 * decode pass through unchanged, and only withReplacementCharacters turns them into something
 * else. The ordering tests lean on each other, since finderOrder is checked against a plain sort
 * built on finderCompare.
 */
#include "VeltripCore/Foundation/Text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veltrip {
namespace {

TEST(Text, TrimsUnicodeWhiteSpaceAndLineBreaks) {
    struct Case {
        std::string input, expected;
    };
    const Case cases[] = {
        {"  a b  ", "a b"},
        {"\n\t/path\r\n", "/path"},
        {"\u00A0\u2003name\u3000", "name"}, // no-break, em and ideographic spaces
        {"\u2028x\u0085", "x"},             // line separator, next line
        {"   ", ""},
        {"", ""},
        {"é", "é"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text::trimmed(c.input), c.expected) << c.input;
    // Bytes that are not UTF-8 are kept exactly: a file name may hold them.
    EXPECT_EQ(Text::trimmed(" /bad\xff\xfe name\x80 \n"), "/bad\xff\xfe name\x80");
    // A lead byte waiting for its second byte must not swallow the space after it: the space is
    // trimmed and the lone \xc3 stays.
    EXPECT_EQ(Text::trimmed("\xc3 "), "\xc3");
    EXPECT_TRUE(Text::isBlank(" \n\u00A0"));
    EXPECT_FALSE(Text::isBlank(" x "));
}

TEST(Text, LowerAndUpperCaseAreFullUnicodeMappings) {
    EXPECT_EQ(Text::lowercased("ÄÖÜ ABC"), "äöü abc");
    EXPECT_EQ(Text::lowercased("ΣΟΦΊΑ"), "σοφία");
    // One letter becomes two here, so a result can hold more characters than its input and code
    // must not map position to position.
    EXPECT_EQ(Text::uppercased("straße"), "STRASSE");
    EXPECT_EQ(Text::lowercased("Straße"), "straße");
    // Folding goes further than lower-casing: ß stays ß in lower case but folds to ss, which is
    // what lets "Straße" match "STRASSE".
    EXPECT_EQ(Text::caseFolded("Straße"), "strasse");
    EXPECT_EQ(Text::caseFolded("STRASSE"), "strasse");
    // The second word ends in the final sigma ς, the first in Σ. Both fold to σ, so the two
    // spellings give one key.
    EXPECT_EQ(Text::caseFolded("ΣΊΣΥΦΟΣ"), Text::caseFolded("σίσυφος"));
}

TEST(Text, CanonicalKeyJoinsComposedAndDecomposedForms) {
    // The composed é is one code point in two bytes. The other form is a plain e followed by a
    // combining accent, three bytes, so comparing bytes tells them apart.
    const std::string composed = "caf\u00E9";
    const std::string decomposed = "cafe\u0301";
    EXPECT_NE(composed, decomposed);
    EXPECT_TRUE(Text::canonicallyEqual(composed, decomposed));
    EXPECT_EQ(Text::canonicalKey(decomposed), composed);
    EXPECT_FALSE(Text::canonicallyEqual("cafe", composed));
}

TEST(Text, FinderOrderComparesDigitsAsNumbersAndIgnoresCaseFirst) {
    // Byte order would put "file10" first, as '1' sorts before '2'. The digits are read as 10 and
    // 2 instead.
    EXPECT_LT(Text::finderCompare("file2", "file10"), 0);
    EXPECT_GT(Text::finderCompare("file10", "file9"), 0);
    // In bytes 'B' (0x42) comes before 'a' (0x61), so this fails if case is compared before the
    // letters.
    EXPECT_LT(Text::finderCompare("apple", "Banana"), 0);
    EXPECT_LT(Text::finderCompare("Apple", "banana"), 0);
    EXPECT_EQ(Text::finderCompare("same", "same"), 0);
}

TEST(Text, FinderOrderSortsLikeFinderCompareThenByBytes) {
    const std::vector<std::string> names = {"file10", "file2",     "File2",   "apple", "Banana",
                                            " a",     "a",         "file02",  "",      "cafe\u0301",
                                            "z9",     "caf\u00e9", "\xff\xfe"};
    // The views point into the strings of names, so names has to stay alive and unchanged while
    // they are used.
    std::vector<std::string_view> views(names.begin(), names.end());
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        const int order = Text::finderCompare(a, b);
        // Names that finderCompare calls equal fall back to byte order. That leaves no ties
        // between different names, so the expected order does not depend on how std::sort treats
        // equal items.
        return order != 0 ? order < 0 : a < b;
    });
    std::vector<std::string> sorted;
    // finderOrder returns positions in its input, not strings, so each is looked up in names.
    for (std::size_t index : Text::finderOrder(views))
        sorted.push_back(names[index]);
    EXPECT_EQ(sorted, expected);
    EXPECT_LT(std::find(sorted.begin(), sorted.end(), "file2"),
              std::find(sorted.begin(), sorted.end(), "file10"));
}

TEST(Text, CharacterCountCountsGraphemeClusters) {
    EXPECT_EQ(Text::characterCount(""), 0u);
    EXPECT_EQ(Text::characterCount("abc"), 3u);
    EXPECT_EQ(Text::characterCount("cafe\u0301"), 4u);
    // Seven code points make two characters: a thumb with its skin tone, and three people held
    // together by two joiners.
    EXPECT_EQ(Text::characterCount("👍🏽👨‍👩‍👧"), 2u);
}

TEST(Text, APrefixThatFitsEndsBetweenCharacters) {
    struct Case {
        std::string text;
        std::size_t maxBytes;
        std::string expected;
    };
    // The limit is in bytes, but the cut moves back to a character boundary. With limit 5, "a" and
    // the thumb's four bytes would fit exactly, yet the skin tone would be cut off, so only "a" is
    // left.
    const std::vector<Case> cases = {
        {"abc", 5, "abc"},
        {"abcdef", 3, "abc"},
        {"a\xc3\xa9"
         "b",
         2, "a"},                                      // é is two bytes
        {"a\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", 5, "a"}, // thumbs up with a skin tone: one character
        {"ab\xff\xfe", 3, "ab\xff"},                   // bytes that are not UTF-8
        {"ab\xff\xc3\xa9", 4, "ab\xff"},               // a sequence among them stays whole
        {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text::prefixFitting(c.text, c.maxBytes), c.expected) << c.text << " " << c.maxBytes;
}

TEST(Text, BytesThatAreNotUTF8AreShownAsReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"na\xC3\xAFve", "na\xC3\xAFve"},
        {"bad\xFF.txt", "bad" + fffd + ".txt"},
        {"\xFF\xFE", fffd + fffd},
        // A sequence cut short is one replacement, and what follows it is kept.
        {"cut\xE2\x82x", "cut" + fffd + "x"},
        {"end\xC3", "end" + fffd},
        // An over-long form and a surrogate are no characters either.
        {"\xC0\xAF", fffd + fffd},
        {"\xED\xA0\x80", fffd + fffd + fffd},
    };
    for (const auto& [bytes, shown] : cases) {
        EXPECT_EQ(Text::withReplacementCharacters(bytes), shown);
        EXPECT_TRUE(Text::isValidUTF8(Text::withReplacementCharacters(bytes)));
    }
}

} // namespace
} // namespace veltrip
