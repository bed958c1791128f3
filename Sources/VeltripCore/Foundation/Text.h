#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Unicode-aware text operations on UTF-8 strings, through ICU. Never lower-case or trim byte-wise
// where Unicode is meant: use these.
namespace veltrip::Text {

// Strips Unicode white space and line breaks (the White_Space property) from both ends.
std::string trimmed(std::string_view text);
bool isBlank(std::string_view text);
// Full Unicode lower-casing (root locale), e.g. "ÄSS" → "äss", "İ" → "i̇".
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);
// Full Unicode case folding, the form in which texts compare ignoring letter case: "Straße" and
// "STRASSE" both give "strasse", which lower-casing alone does not.
std::string caseFolded(std::string_view text);
// A key in which letter case and diacritics no longer count: "Café" and "CAFE" give one key.
// One text contains another without regard to either exactly when its key contains the other's.
std::string foldedForSearch(std::string_view text);
// Whether `text`'s key contains `foldedKey`, a key foldedForSearch gave. A plain ASCII text is
// compared where it lies, without making its key: a keystroke tests a million names this way.
bool foldedContains(std::string_view text, std::string_view foldedKey);
// Canonical composition (NFC): two texts that are canonically equivalent give the same key.
std::string canonicalKey(std::string_view text);
bool canonicallyEqual(std::string_view a, std::string_view b);
// The order a file manager shows names in: case-insensitive first, digits compared as numbers
// ("file2" before "file10"). Negative, zero or positive like strcmp.
int finderCompare(std::string_view a, std::string_view b);
// Whether any character is a control or format character (Unicode general categories Cc and Cf:
// line breaks, escapes, zero-width and direction marks). Bytes that are not UTF-8 are not.
bool containsControlCharacter(std::string_view text);
// The positions of `texts` in `finderCompare` order, texts it calls equal in byte order. Fast for
// many names: each one is turned into a collation key once.
std::vector<std::size_t> finderOrder(const std::vector<std::string_view>& texts);
// Dictionary order ignoring letter case, digits as characters ("file10" before "file2"); accents
// still count. Negative, zero or positive like strcmp.
int caseInsensitiveCompare(std::string_view a, std::string_view b);
// Whether the bytes are well-formed UTF-8 throughout (a cut or stray byte anywhere makes it false).
bool isValidUTF8(std::string_view text);
// The text with U+FFFD in place of every ill-formed byte sequence (one per maximal invalid
// subpart, as the toolkits show it); valid UTF-8 comes back unchanged. For showing a name, never for
// naming the file again.
std::string withReplacementCharacters(std::string_view text);
// User-perceived characters (extended grapheme clusters).
std::size_t characterCount(std::string_view text);
// The runs of characters between white space (line breaks and no-break spaces count as white
// space); empty runs are dropped. Bytes that are not UTF-8 are kept as they are.
std::vector<std::string> whiteSpaceSeparated(std::string_view text);
// Each line without its line feed; a last line without one counts too.
std::vector<std::string_view> lines(std::string_view text);
// Without the spaces and tabs around it, and a carriage return a line of a CRLF file ends in.
std::string_view blanksTrimmed(std::string_view text);
// Every non-overlapping occurrence of `find`, scanning left to right, replaced. Letter case counts;
// canonically equivalent sequences match, whole characters only. An empty `find` changes nothing,
// and text without a match comes back byte for byte.
std::string replacingOccurrences(std::string_view text, std::string_view find, std::string_view replacement);
// The longest start of the text that is at most `maxBytes` long and ends between two characters:
// never inside a user-perceived character of UTF-8 text, never inside a UTF-8 sequence of other bytes.
std::string_view prefixFitting(std::string_view text, std::size_t maxBytes);

} // namespace veltrip::Text
