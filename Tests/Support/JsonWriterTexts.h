#pragma once

#include <string>
#include <vector>

namespace veltrip::testing {

// Texts that a JSON writer of our own must escape exactly as the document writer does: quotes and
// backslashes, every control character and DEL, multi-byte UTF-8, bytes that are not UTF-8 (an item
// keeps them beside its shown form), and a list's key inside a text.
std::vector<std::string> jsonWriterTexts();

} // namespace veltrip::testing
