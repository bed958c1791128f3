/*
 * Pairs each settings pane with a macOS settings address that also serves as its text form.
 * Reading back tries every pane's address in turn, so the addresses must stay distinct.
 */
#include "VeltripCore/SetupHealth/SetupHealthSettingsPane.h"

namespace veltrip {

std::string_view toString(SetupHealthSettingsPane pane) {
    switch (pane) {
    case SetupHealthSettingsPane::finderExtensions:
        return "x-apple.systempreferences:com.apple.ExtensionsPreferences?com.apple.FinderSync";
    case SetupHealthSettingsPane::accessibility:
        return "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    case SetupHealthSettingsPane::fullDiskAccess:
        return "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";
    case SetupHealthSettingsPane::automation:
        return "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation";
    case SetupHealthSettingsPane::loginItems:
        return "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";
    }
    // Only a value outside the enumerators gets here.
    return "";
}

template <>
std::optional<SetupHealthSettingsPane> fromString<SetupHealthSettingsPane>(std::string_view text) {
    // The panes are listed by hand, so a new one must be added here as well as in `toString`;
    // otherwise its address is written but reads back as none. Only the exact, complete address
    // matches.
    for (const auto pane : {SetupHealthSettingsPane::finderExtensions, SetupHealthSettingsPane::accessibility,
                            SetupHealthSettingsPane::fullDiskAccess, SetupHealthSettingsPane::automation,
                            SetupHealthSettingsPane::loginItems})
        if (toString(pane) == text)
            return pane;
    return std::nullopt;
}

} // namespace veltrip
