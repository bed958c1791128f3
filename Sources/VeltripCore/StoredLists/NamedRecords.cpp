/*
 * Compares two record names by lowercasing both, so "Work" equals "work"; blanks still count.
 */
#include "VeltripCore/StoredLists/NamedRecords.h"

#include "VeltripCore/Foundation/Text.h"

namespace veltrip::NamedRecords {

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    return Text::lowercased(a) == Text::lowercased(b);
}

} // namespace veltrip::NamedRecords
