#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Unicode-aware text operations on UTF-8 strings, through ICU. Never lower-case or trim byte-wise
// where Unicode is meant: use these.
namespace veltrip::Text {

// Strips Unicode white space and line breaks (the White_Space property) from both ends.
std::string trimmed(std::string_view text);
bool isBlank(std::string_view text);
// Full Unicode lower-casing (root locale), e.g. "ÄSS" → "äss", "İ" → "i̇".
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);
// Canonical composition (NFC): two texts that are canonically equivalent give the same key.
std::string canonicalKey(std::string_view text);
bool canonicallyEqual(std::string_view a, std::string_view b);
// The order a file manager shows names in: case-insensitive first, digits compared as numbers
// ("file2" before "file10"). Negative, zero or positive like strcmp.
int finderCompare(std::string_view a, std::string_view b);
// User-perceived characters (extended grapheme clusters).
std::size_t characterCount(std::string_view text);

} // namespace veltrip::Text
