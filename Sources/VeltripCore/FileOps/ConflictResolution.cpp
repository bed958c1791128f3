/*
 * Converts the choices to text and back; reading searches the written forms, so the spellings
 * exist in one place.
 */
#include "VeltripCore/FileOps/ConflictResolution.h"

namespace veltrip {

std::string_view toString(ConflictResolution resolution) {
    switch (resolution) {
    case ConflictResolution::keepBoth:
        return "keepBoth";
    case ConflictResolution::replace:
        return "replace";
    case ConflictResolution::skip:
        return "skip";
    }
    // Reached just for a value outside the enumerators, such as one cast from an integer.
    return "keepBoth";
}

template <> std::optional<ConflictResolution> fromString<ConflictResolution>(std::string_view text) {
    // A new enumerator must be added to this list too, or its text would not be read back.
    for (auto resolution :
         {ConflictResolution::keepBoth, ConflictResolution::replace, ConflictResolution::skip}) {
        if (toString(resolution) == text)
            return resolution;
    }
    return std::nullopt;
}

} // namespace veltrip
