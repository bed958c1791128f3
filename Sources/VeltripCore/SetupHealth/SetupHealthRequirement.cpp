/*
 * Gives each requirement two texts: a title for people and an identifier that can be turned back
 * into the value. Reading back compares against the identifiers themselves, so the two directions
 * can't disagree.
 */
#include "VeltripCore/SetupHealth/SetupHealthRequirement.h"

namespace veltrip {

std::string_view title(SetupHealthRequirement requirement) {
    switch (requirement) {
    case SetupHealthRequirement::finderSyncExtension:
        return "File Manager Menus";
    case SetupHealthRequirement::accessibility:
        return "Accessibility";
    case SetupHealthRequirement::fullDiskAccess:
        return "Full Disk Access";
    case SetupHealthRequirement::automation:
        return "Automation";
    case SetupHealthRequirement::launchAtLogin:
        return "Launch at Login";
    }
    // Reached only by a value outside the enumerators, such as one cast from a number.
    return "";
}

std::string_view toString(SetupHealthRequirement requirement) {
    switch (requirement) {
    case SetupHealthRequirement::finderSyncExtension:
        return "finderSyncExtension";
    case SetupHealthRequirement::accessibility:
        return "accessibility";
    case SetupHealthRequirement::fullDiskAccess:
        return "fullDiskAccess";
    case SetupHealthRequirement::automation:
        return "automation";
    case SetupHealthRequirement::launchAtLogin:
        return "launchAtLogin";
    }
    return "";
}

// The whole text must match, case included: "automation" is found, the title "Automation" is not.
// A requirement missing from the array would never be found.
template <> std::optional<SetupHealthRequirement> fromString<SetupHealthRequirement>(std::string_view text) {
    for (const auto requirement : allSetupHealthRequirements)
        if (toString(requirement) == text)
            return requirement;
    return std::nullopt;
}

} // namespace veltrip
