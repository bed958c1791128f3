/*
 * Decides whether an operation alters a file's tags, taking canonically equivalent spellings of a
 * name as equal.
 */
#include "VeltripCore/Tags/FinderTagsChange.h"

#include "VeltripCore/Foundation/Text.h"

#include <algorithm>

namespace veltrip::FinderTags {

bool Change::changed() const {
    return !std::ranges::equal(before, after, [](const std::string& a, const std::string& b) {
        return Text::canonicallyEqual(a, b);
    });
}

} // namespace veltrip::FinderTags
