/*
 * Maps the kind filter to text and back, with the writing switch as the one table for both
 * directions.
 */
#include "VeltripCore/SmartSelect/SmartSelectKindFilter.h"

namespace veltrip {

std::string_view toString(SmartSelect::KindFilter value) {
    switch (value) {
    case SmartSelect::KindFilter::any:
        return "any";
    case SmartSelect::KindFilter::files:
        return "files";
    case SmartSelect::KindFilter::folders:
        return "folders";
    }
    return "any";
}

template <>
std::optional<SmartSelect::KindFilter> fromString<SmartSelect::KindFilter>(std::string_view text) {
    for (auto value : SmartSelect::allKindFilters) {
        if (toString(value) == text)
            return value;
    }
    // The comparison is exact, so "Files" or an empty text gives no value rather than any.
    return std::nullopt;
}

} // namespace veltrip
