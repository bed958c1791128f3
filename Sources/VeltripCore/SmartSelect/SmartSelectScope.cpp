/*
 * Converts the origin of the items to text and back, reading by comparison with the written texts.
 */
#include "VeltripCore/SmartSelect/SmartSelectScope.h"

namespace veltrip {

std::string_view toString(SmartSelect::Scope value) {
    switch (value) {
    case SmartSelect::Scope::selection:
        return "selection";
    case SmartSelect::Scope::folder:
        return "folder";
    }
    return "selection";
}

template <> std::optional<SmartSelect::Scope> fromString<SmartSelect::Scope>(std::string_view text) {
    for (auto value : SmartSelect::allScopes) {
        if (toString(value) == text)
            return value;
    }
    // Unknown text gives no value; choosing a default is left to the caller.
    return std::nullopt;
}

} // namespace veltrip
