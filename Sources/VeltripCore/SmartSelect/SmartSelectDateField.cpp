/*
 * Turns the date condition into a fixed text and back; reading compares against the texts that
 * writing gives, so the two directions cannot drift apart.
 */
#include "VeltripCore/SmartSelect/SmartSelectDateField.h"

namespace veltrip {

std::string_view toString(SmartSelect::DateField value) {
    switch (value) {
    case SmartSelect::DateField::any:
        return "any";
    case SmartSelect::DateField::modifiedAfter:
        return "modifiedAfter";
    case SmartSelect::DateField::modifiedBefore:
        return "modifiedBefore";
    }
    // Reached only by a value outside the enumerators.
    return "any";
}

template <> std::optional<SmartSelect::DateField> fromString<SmartSelect::DateField>(std::string_view text) {
    for (auto value : SmartSelect::allDateFields) {
        if (toString(value) == text)
            return value;
    }
    return std::nullopt;
}

} // namespace veltrip
