#include "VeltripCore/SetupHealth/SetupHealthPolicy.h"

#include "VeltripCore/Foundation/Text.h"

#include <initializer_list>

namespace veltrip::SetupHealthPolicy {

namespace {

constexpr std::string_view noBreakSpace = "\u00a0";
constexpr std::string_view step = " \u25b8 ";

// A settings path whose names keep together when the guidance wraps.
std::string settingsPath(std::initializer_list<std::string_view> names) {
    std::string path;
    for (const auto name : names) {
        if (!path.empty())
            path += step;
        path += Text::replacingOccurrences(name, " ", noBreakSpace);
    }
    return path;
}

std::string extensionBreadcrumb(int osMajor) {
    if (osMajor <= 14)
        return "System Settings \u25b8 Privacy & Security \u25b8 Extensions \u25b8 Added extensions";
    return "System Settings \u25b8 General \u25b8 " + loginItemsPageName(osMajor) +
           ", scroll down to Extensions, open File Providers";
}

std::string privacyPath(SetupHealthRequirement requirement, int osMajor) {
    const std::string_view pane = requirement == SetupHealthRequirement::accessibility && osMajor >= 27
                                      ? "Device Control and Data Access"
                                      : title(requirement);
    return settingsPath({"System Settings", "Privacy & Security", pane});
}

std::string grantSteps(SetupHealthRequirement requirement, int osMajor, std::string_view appFolder) {
    return "To turn it on, go to " + privacyPath(requirement, osMajor) + " and turn on the switch next to " +
           "Veltrip.  If Veltrip is not in the list, click + below the list and choose Veltrip " +
           "in your " + std::string(appFolder) + " folder.";
}

std::string automationSteps(bool checking) {
    const auto path = settingsPath({"System Settings", "Privacy & Security", "Automation"});
    if (checking)
        return "To check it, go to " + path +
               ", click the arrow next to Veltrip and make sure Finder is turned on.";
    return "To allow it, go to " + path + ", click the arrow next to Veltrip and turn on Finder.";
}

std::string loginItemsSteps(int osMajor, bool checking) {
    const auto path = settingsPath({"System Settings", "General", loginItemsPageName(osMajor)});
    const std::string opening = checking ? "To check it" : "To approve it";
    const std::string ending = checking ? "make sure its switch is on." : "turn on its switch.";
    if (osMajor <= 25)
        return opening + ", go to " + path +
               " and find Veltrip in the list of apps that run in the background, then " + ending;
    const auto list = settingsPath({osMajor == 26 ? "App Background Activity" : "Background App Activity"});
    return opening + ", go to " + path + ", find Veltrip under " + list + " and " + ending;
}

SetupHealthItem item(SetupHealthRequirement requirement, SetupHealthState state, std::string status,
                     std::string detail, std::optional<std::string> actionTitle = std::nullopt,
                     std::optional<SetupHealthSettingsPane> pane = std::nullopt) {
    return {requirement, state, std::move(status), std::move(detail), std::move(actionTitle), pane,
            false,       false};
}

SetupHealthItem finderSyncItem(FinderSyncExtensionStatus status, int osMajor) {
    using enum FinderSyncExtensionStatus;
    constexpr auto requirement = SetupHealthRequirement::finderSyncExtension;
    const bool ticks = osMajor < 15;
    const auto breadcrumb = extensionBreadcrumb(osMajor);
    const std::string turnOn = ticks ? "tick Finder extensions under Veltrip" : "switch Veltrip on";
    const auto open = [&](SetupHealthState state, std::string word, std::string detail) {
        return item(requirement, state, std::move(word), std::move(detail), "Open Extensions",
                    SetupHealthSettingsPane::finderExtensions);
    };
    switch (status) {
    case enabled:
        return item(requirement, SetupHealthState::ready, "Enabled",
                    "Veltrip menus are available in Finder.");
    case disabled:
        return open(SetupHealthState::needsAction, "Disabled",
                    "Turn on the Veltrip extension so Finder shows its toolbar button and menus. Open " +
                        breadcrumb + ", then " + turnOn + ".");
    case unknown:
        break;
    case superseded:
        return open(SetupHealthState::review, "Superseded",
                    "macOS lists another registered copy ahead of this one. Open " + breadcrumb +
                        ", turn off old copies, and " +
                        (ticks ? "tick Finder extensions under this Veltrip" : "switch this Veltrip on") +
                        ".");
    case notFound:
        return open(
            SetupHealthState::unavailable, "Not Registered",
            "macOS isn't listing the Veltrip extension yet. Launch Veltrip once to register it, then open " +
                breadcrumb + " and " + (ticks ? "tick Finder extensions under Veltrip" : "switch it on") +
                ".");
    case presentWithoutElection:
        return open(SetupHealthState::review, "Registered",
                    "Turn on the Veltrip extension so Finder shows its toolbar button and menus.  Open " +
                        breadcrumb + ", then " + turnOn + ".  " +
                        (ticks ? "If it is already ticked" : "If the switch is already on") +
                        ", you are all set.");
    }
    return open(SetupHealthState::review, "Check Required",
                "Veltrip couldn't read the extension's state from macOS. Open " + breadcrumb +
                    " and confirm " +
                    (ticks ? "Finder extensions is ticked under Veltrip" : "Veltrip is switched on") + ".");
}

SetupHealthItem accessibilityItem(bool trusted, int osMajor, std::string_view appFolder) {
    constexpr auto requirement = SetupHealthRequirement::accessibility;
    if (trusted)
        return item(requirement, SetupHealthState::ready, "Allowed",
                    "Veltrip can follow Finder windows for Shelf attachment.");
    return item(requirement, SetupHealthState::needsAction, "Missing",
                "Allow Veltrip to control your computer so the Shelf can follow Finder windows.\n" +
                    grantSteps(requirement, osMajor, appFolder),
                "Open Accessibility", SetupHealthSettingsPane::accessibility);
}

SetupHealthItem fullDiskAccessItem(FullDiskAccessStatus status, int osMajor, std::string_view appFolder) {
    constexpr auto requirement = SetupHealthRequirement::fullDiskAccess;
    switch (status) {
    case FullDiskAccessStatus::granted:
        return item(requirement, SetupHealthState::ready, "Allowed",
                    "Veltrip can operate on protected user folders when requested.");
    case FullDiskAccessStatus::denied: {
        auto denied =
            item(requirement, SetupHealthState::needsAction, "Missing",
                 "Allow Full Disk Access so Veltrip can move, copy, and trash files across protected "
                 "locations.\n" +
                     grantSteps(requirement, osMajor, appFolder),
                 "Open Full Disk Access", SetupHealthSettingsPane::fullDiskAccess);
        // A grant made while the app runs only takes effect once it starts again.
        denied.offersReopen = true;
        return denied;
    }
    case FullDiskAccessStatus::unknown:
        break;
    }
    return item(requirement, SetupHealthState::review, "Review",
                "Veltrip can\u2019t check Full Disk Access on this Mac.\nTo check it, go to " +
                    privacyPath(requirement, osMajor) + " and make sure the " +
                    "switch next to Veltrip is on.  If Veltrip is not in the list, click + below " +
                    "the list and choose Veltrip in your " + std::string(appFolder) + " folder.",
                "Open Full Disk Access", SetupHealthSettingsPane::fullDiskAccess);
}

SetupHealthItem automationItem(AutomationPermissionStatus status) {
    using enum AutomationPermissionStatus;
    constexpr auto requirement = SetupHealthRequirement::automation;
    const auto made = [&]() -> SetupHealthItem {
        switch (status) {
        case granted:
            return item(requirement, SetupHealthState::ready, "Allowed",
                        "Veltrip can read the folder open in Finder for the Shelf and Destinations, and your "
                        "selection for the keyboard shuttle.");
        case denied:
            return item(
                requirement, SetupHealthState::review, "Not Allowed",
                "The Shelf's Move Here, Copy Here and New Folder, adding Destinations and the keyboard "
                "shuttle need this.\n" +
                    automationSteps(false),
                "Open Automation", SetupHealthSettingsPane::automation);
        case notDetermined:
            return item(
                requirement, SetupHealthState::review, "Not Asked Yet",
                "macOS asks once, the first time Veltrip needs the folder open in Finder.  Nothing to do "
                "here until then.",
                "Open Automation", SetupHealthSettingsPane::automation);
        case targetUnavailable:
            return item(
                requirement, SetupHealthState::review, "Not Checked",
                "Open Finder, then refresh this setup check.  Veltrip uses this to read the folder open in "
                "Finder.");
        case unknown:
            break;
        }
        return item(
            requirement, SetupHealthState::review, "Not Checked",
            "Veltrip could not read this setting without asking.  It uses this to read the folder open in "
            "Finder.\n" +
                automationSteps(true),
            "Open Automation", SetupHealthSettingsPane::automation);
    };
    auto automation = made();
    automation.isOptional = true;
    return automation;
}

SetupHealthItem launchAtLoginItem(LaunchAtLoginStatus status, int osMajor) {
    constexpr auto requirement = SetupHealthRequirement::launchAtLogin;
    switch (status) {
    case LaunchAtLoginStatus::enabled:
        return item(requirement, SetupHealthState::ready, "Enabled",
                    "Veltrip starts automatically when you sign in.");
    case LaunchAtLoginStatus::notRegistered:
        return item(requirement, SetupHealthState::needsAction, "Off",
                    "Enable launch at login so Veltrip is ready when Finder is ready.", "Enable");
    case LaunchAtLoginStatus::requiresApproval:
        return item(requirement, SetupHealthState::needsAction, "Needs Approval",
                    "macOS requires approval before Veltrip can launch at login.\n" +
                        loginItemsSteps(osMajor, false),
                    "Open Login Items", SetupHealthSettingsPane::loginItems);
    case LaunchAtLoginStatus::notFound:
        return item(
            requirement, SetupHealthState::needsAction, "Off",
            "Veltrip isn\u2019t set to launch at login yet. Enable it so it\u2019s ready when Finder is.",
            "Enable");
    case LaunchAtLoginStatus::unknown:
        break;
    }
    return item(requirement, SetupHealthState::review, "Review",
                "Veltrip could not determine launch-at-login status.\n" + loginItemsSteps(osMajor, true),
                "Open Login Items", SetupHealthSettingsPane::loginItems);
}

} // namespace

std::string loginItemsPageName(int osMajor) {
    return osMajor == 15 ? "Login Items & Extensions" : "Login Items";
}

SetupHealthSnapshot snapshot(const SetupHealthRawStatus& raw, int osMajor, std::string_view appFolder) {
    return {{
        finderSyncItem(raw.finderSync, osMajor),
        accessibilityItem(raw.accessibilityTrusted, osMajor, appFolder),
        fullDiskAccessItem(raw.fullDiskAccess, osMajor, appFolder),
        automationItem(raw.automation),
        launchAtLoginItem(raw.launchAtLogin, osMajor),
    }};
}

} // namespace veltrip::SetupHealthPolicy
