#pragma once

#include "VeltripCore/Foundation/Date.h"
#include "VeltripCore/SmartSelect/SmartSelectDateField.h"
#include "VeltripCore/SmartSelect/SmartSelectKindFilter.h"
#include "VeltripCore/SmartSelect/SmartSelectSizeField.h"

#include <cstdint>
#include <optional>
#include <string>

namespace veltrip::SmartSelect {

// What the user asked for in the Select Matching window. Empty texts set no condition.
struct Criteria {
    std::string nameContains = {};  // in the name, ignoring letter case and diacritics; not trimmed
    std::string extensionText = {}; // the name's extension; blanks and dots around it do not count
    std::string regexPattern = {};  // must match somewhere in the name; a blank pattern sets no condition
    DateField dateField = DateField::any;
    std::optional<Date> dateValue = {};
    SizeField sizeField = SizeField::any;
    std::optional<std::int64_t> sizeBytes = {};
    KindFilter kind = KindFilter::any;
    std::string tagContains = {}; // in one of the tag names, ignoring letter case and diacritics
    // Exactly the items that no longer exist, whatever else is set.
    bool includeMissingOnly = false;

    bool operator==(const Criteria&) const = default;
};

} // namespace veltrip::SmartSelect
