/*
 * Converts the size condition to text and back, the reading side searching the list of values for
 * one whose text is equal.
 */
#include "VeltripCore/SmartSelect/SmartSelectSizeField.h"

namespace veltrip {

std::string_view toString(SmartSelect::SizeField value) {
    switch (value) {
    case SmartSelect::SizeField::any:
        return "any";
    case SmartSelect::SizeField::atLeast:
        return "atLeast";
    case SmartSelect::SizeField::atMost:
        return "atMost";
    }
    return "any";
}

template <> std::optional<SmartSelect::SizeField> fromString<SmartSelect::SizeField>(std::string_view text) {
    for (auto value : SmartSelect::allSizeFields) {
        if (toString(value) == text)
            return value;
    }
    // Letter case counts: "atleast" matches no value and gives none.
    return std::nullopt;
}

} // namespace veltrip
