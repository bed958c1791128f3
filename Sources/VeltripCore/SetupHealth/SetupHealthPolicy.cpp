/*
 * Maps a set of readings to user-facing rows without touching the system, so equal readings give
 * equal rows. Each integration point has its own function, which picks state, status word,
 * guidance and button from its reading and builds the row through one shared helper. The session
 * type outranks the readings for the two rows that need other programs' windows. Readings that
 * could not be taken fall out of their switch to a closing "check this" row, so an unreadable
 * point is never shown as ready. The rows are put together in a fixed order at the end.
 */
#include "VeltripCore/SetupHealth/SetupHealthPolicy.h"

namespace veltrip::SetupHealthPolicy {

namespace {

// Fills the row by position, so the values must follow the field order of SetupHealthItem; the two
// closing `false` are `isOptional` and `offersReopen`, which callers set afterwards where they
// apply. Left-out arguments give a row without a button. A title without a pane is a choice of its
// own, not a shortcut: it marks the action the app performs itself.
SetupHealthItem item(SetupHealthRequirement requirement, SetupHealthState state, std::string status,
                     std::string detail, std::optional<std::string> actionTitle = std::nullopt,
                     std::optional<SetupHealthSettingsPane> pane = std::nullopt) {
    return {requirement, state, std::move(status), std::move(detail), std::move(actionTitle), pane,
            false,       false};
}

// Every reading but `enabled` offers the same button, since writing the entries again is the
// remedy for a broken, foreign, absent or unreadable entry alike. What differs is the urgency:
// `disabled` needs action, `notFound` is unavailable, and the others ask for a review.
SetupHealthItem menusItem(FinderSyncExtensionStatus status, const FileManagerName& fileManager) {
    using enum FinderSyncExtensionStatus;
    constexpr auto requirement = SetupHealthRequirement::finderSyncExtension;
    const std::string in = fileManager.inSentence();
    // Binds the button and pane once, so the cases below can't drift apart. It captures by
    // reference, which holds because it is called only while this function runs.
    const auto install = [&](SetupHealthState state, std::string word, std::string detail) {
        return item(requirement, state, std::move(word), std::move(detail), installMenusAction,
                    SetupHealthSettingsPane::finderExtensions);
    };
    switch (status) {
    case enabled:
        return item(requirement, SetupHealthState::ready, "Enabled",
                    "Veltrip menus are available in " + in + ".");
    case disabled:
        return install(SetupHealthState::needsAction, "Disabled",
                       "A Veltrip menu entry is there but cannot be run, so " + in +
                           " leaves the Veltrip menu out. " + installMenusAction +
                           " writes the entries again for you.");
    // Leaves the switch for the "Check Required" row at the end. With no `default` label, a
    // compiler that checks switches over enums can point out an enumerator added later and not
    // handled here.
    case unknown:
        break;
    case superseded:
        return install(SetupHealthState::review, "Superseded",
                       "The menu entries run another copy of Veltrip. " + installMenusAction +
                           " points them at this copy.");
    case notFound:
        return install(SetupHealthState::unavailable, "Not Installed",
                       "The Veltrip menu isn\u2019t in " + in + " yet. " + installMenusAction +
                           " adds it to the menus of every file manager Veltrip knows, for you only.");
    case presentWithoutElection:
        return install(SetupHealthState::review, "Installed",
                       "A Veltrip menu entry is there, but Veltrip can\u2019t tell which program it runs. " +
                           installMenusAction + " writes the entries again for this copy. If " + in +
                           " already shows the Veltrip menu, you are all set.");
    }
    return install(SetupHealthState::review, "Check Required",
                   "Veltrip couldn't read one of its menu entries. " + installMenusAction +
                       " writes them again, so " + in + " shows the Veltrip menu.");
}

// What a Wayland session keeps out of reach, whatever the readings: nothing here could change it.
SetupHealthItem outOfReachInWayland(SetupHealthRequirement requirement, std::string detail) {
    // No button is given, as no action in the app could help; the advice to change session is
    // added to the caller's text on a line of its own.
    auto unavailable = item(requirement, SetupHealthState::unavailable, "Not Available",
                            std::move(detail) + "\nSign in to an X11 session for this to work.");
    // Optional, so that a user who stays on Wayland isn't left with an attention count that can't
    // be brought to zero.
    unavailable.isOptional = true;
    return unavailable;
}

SetupHealthItem accessibilityItem(bool trusted, const FileManagerName& fileManager, bool wayland) {
    constexpr auto requirement = SetupHealthRequirement::accessibility;
    // Asked before `trusted`: a reading of `true` in a Wayland session still gives "Not
    // Available", not "Allowed".
    if (wayland)
        return outOfReachInWayland(requirement,
                                   "In a Wayland session the Shelf can\u2019t follow the windows of " +
                                       fileManager.inSentence() +
                                       ", so it floats on its own, and the keyboard shuttle\u2019s shortcuts "
                                       "are not available.");
    if (trusted)
        return item(requirement, SetupHealthState::ready, "Allowed",
                    "The window manager publishes its windows, so the Shelf can follow the windows of " +
                        fileManager.inSentence() + ".");
    // Unlike the Wayland case this row is not optional and does count for attention, because
    // another window manager in the same session can put it right.
    return item(requirement, SetupHealthState::needsAction, "Missing",
                "The window manager doesn\u2019t publish its list of windows, so the Shelf can\u2019t follow "
                "the windows of " +
                    fileManager.inSentence() +
                    ".\nA window manager that keeps the EWMH window list, such as your desktop\u2019s own, "
                    "makes this work. " +
                    checkWindowManagerAction + " says which one runs and what it lacks.",
                checkWindowManagerAction, SetupHealthSettingsPane::accessibility);
}

// Only a refusal needs action and offers reopening. `unknown` ends in a review row that keeps the
// same button and pane but makes no claim that access is missing.
SetupHealthItem fullDiskAccessItem(FullDiskAccessStatus status, const FileManagerName& fileManager) {
    constexpr auto requirement = SetupHealthRequirement::fullDiskAccess;
    switch (status) {
    case FullDiskAccessStatus::granted:
        return item(requirement, SetupHealthState::ready, "Allowed",
                    "Veltrip can list your Documents, Desktop and Downloads folders.");
    // The braces give `denied` a scope of its own; without them the jump to the next case label
    // would cross its initialisation, which C++ rejects.
    case FullDiskAccessStatus::denied: {
        auto denied = item(requirement, SetupHealthState::needsAction, "Missing",
                           "Veltrip may not list one of your Documents, Desktop and Downloads folders, so it "
                           "can\u2019t move, copy or trash files there.\n" +
                               showFolderAction + " opens that folder in " + fileManager.inSentence() +
                               ": give yourself read access to it, or let Veltrip out of the sandbox that "
                               "confines it, then quit and reopen Veltrip.",
                           showFolderAction, SetupHealthSettingsPane::fullDiskAccess);
        // Access granted to a running process that was refused may only reach a new one.
        denied.offersReopen = true;
        return denied;
    }
    case FullDiskAccessStatus::unknown:
        break;
    }
    return item(requirement, SetupHealthState::review, "Review",
                "Veltrip can\u2019t check its access to your folders: none of your Documents, Desktop and "
                "Downloads folders is there to try.\n" +
                    showFolderAction + " opens the first folder that refuses Veltrip, once one does.",
                showFolderAction, SetupHealthSettingsPane::fullDiskAccess);
}

// `tellsFolders` matters only for `denied`, and `needsRestart` only where the text tells the user
// to turn the setting on, that is for `denied` and `unknown`. Whatever the outcome, the row is
// optional: the app's other parts work without it.
SetupHealthItem automationItem(AutomationPermissionStatus status, const FileManagerName& fileManager,
                               bool wayland, bool tellsFolders, bool needsRestart) {
    using enum AutomationPermissionStatus;
    constexpr auto requirement = SetupHealthRequirement::automation;
    // Returns ahead of `made`, so the reading, `tellsFolders` and `needsRestart` have no say in a
    // Wayland session. The row comes back optional already.
    if (wayland)
        return outOfReachInWayland(
            requirement,
            "In a Wayland session Veltrip can\u2019t tell which folder is open in " +
                fileManager.inSentence() +
                ", so the Shelf\u2019s Move Here, Copy Here and New Folder, adding Destinations and "
                "the keyboard shuttle can\u2019t use it. Move Shelf Here and Copy Shelf Here in "
                "the Veltrip menu still work.");
    const std::string in = fileManager.inSentence();
    // Used both as the button's title and inside the guidance, so the sentence names the button
    // exactly as it is shown.
    const std::string setUp = setUpFileManagerAction(fileManager);
    // A running file manager that reads its settings only at its start ignores the change.
    const std::string restart = needsRestart ? " " + fileManager.atSentenceStart() +
                                                   " must be restarted to take it: close all its windows "
                                                   "and open it again."
                                             : std::string();
    // Wrapped in a lambda so that each return inside passes through the one place below that marks
    // the row optional. A case added here gets the mark without setting it.
    const auto made = [&]() -> SetupHealthItem {
        switch (status) {
        case granted:
            return item(requirement, SetupHealthState::ready, "Allowed",
                        "Veltrip can read the folder open in " + in +
                            " for the Shelf and Destinations, and your selection for the keyboard shuttle.");
        case denied:
            // Without any way to learn the folder, the set-up button would change nothing, so this
            // row has none and only says what still works. With `tellsFolders` true the same
            // `denied` reading gets "Not Allowed" and the button.
            if (!tellsFolders)
                return item(requirement, SetupHealthState::review, "Not Available",
                            fileManager.atSentenceStart() +
                                " tells no other program which folder it shows, neither in its window "
                                "titles nor over D-Bus, so the Shelf\u2019s Move Here, Copy Here and New "
                                "Folder, adding Destinations and the keyboard shuttle\u2019s drop can\u2019t "
                                "use it. Move Shelf Here and Copy Shelf Here in the Veltrip menu of a "
                                "folder still work.");
            return item(
                requirement, SetupHealthState::review, "Not Allowed",
                "The Shelf's Move Here, Copy Here and New Folder, adding Destinations and the keyboard "
                "shuttle need this.\n" +
                    fileManager.atSentenceStart() + " doesn\u2019t tell Veltrip which folder it shows. " +
                    setUp +
                    " turns on its setting that puts the full path in window titles, where it has "
                    "one." +
                    restart,
                setUp, SetupHealthSettingsPane::automation);
        // The restart advice is left out, as nothing has been switched on yet that the file
        // manager would have to take.
        case notDetermined:
            return item(requirement, SetupHealthState::review, "Not Asked Yet",
                        "Veltrip asks once, the first time it needs the folder open in " + in +
                            ". Nothing to do here until then.",
                        setUp, SetupHealthSettingsPane::automation);
        // No button: the user opens the file manager and refreshes, and the next reading decides.
        case targetUnavailable:
            return item(requirement, SetupHealthState::review, "Not Checked",
                        "Open " + in +
                            ", then refresh this setup check. Veltrip uses this to read the folder "
                            "open in " +
                            in + ".");
        case unknown:
            break;
        }
        // Reached for `unknown`. The file manager may not be running, so the text says that the
        // button starts it, and asks for a refresh because the row itself doesn't change until new
        // readings are taken.
        return item(requirement, SetupHealthState::review, "Not Checked",
                    fileManager.atSentenceStart() +
                        " didn\u2019t answer when Veltrip asked which folder it shows. Veltrip uses this to "
                        "read the folder open in " +
                        in + ".\n" + setUp +
                        " starts it and turns on what it needs; then refresh this setup check." + restart,
                    setUp, SetupHealthSettingsPane::automation);
    };
    auto automation = made();
    automation.isOptional = true;
    return automation;
}

// The button follows who can mend the entry. Where writing it is enough the row offers Enable,
// otherwise it opens the folder that holds the entry.
SetupHealthItem launchAtLoginItem(LaunchAtLoginStatus status, const FileManagerName& fileManager) {
    constexpr auto requirement = SetupHealthRequirement::launchAtLogin;
    switch (status) {
    case LaunchAtLoginStatus::enabled:
        return item(requirement, SetupHealthState::ready, "Enabled",
                    "Veltrip starts automatically when you sign in.");
    // Enable is passed without a pane, here and for `notFound`; adding one would turn the app's
    // own action into one that opens a pane.
    case LaunchAtLoginStatus::notRegistered:
        return item(requirement, SetupHealthState::needsAction, "Off",
                    "Enable launch at login so Veltrip is ready when " + fileManager.inSentence() +
                        " is. Enable writes Veltrip\u2019s autostart entry.",
                    enableAction);
    // Enable isn't offered, since the entry exists already and the switch is the desktop's to
    // turn.
    case LaunchAtLoginStatus::requiresApproval:
        return item(requirement, SetupHealthState::needsAction, "Needs Approval",
                    "Veltrip\u2019s autostart entry is there, but the desktop keeps it switched off.\nSwitch "
                    "Veltrip on in your desktop\u2019s startup applications; " +
                        showAutostartFolderAction + " opens the folder that holds the entry.",
                    showAutostartFolderAction, SetupHealthSettingsPane::loginItems);
    // Shares the word "Off" with `notRegistered`, as in both cases nothing starts at sign-in; only
    // the detail tells them apart.
    case LaunchAtLoginStatus::notFound:
        return item(requirement, SetupHealthState::needsAction, "Off",
                    "Veltrip\u2019s autostart entry starts a program that isn\u2019t there any more. Enable "
                    "writes it again for this copy.",
                    enableAction);
    case LaunchAtLoginStatus::unknown:
        break;
    }
    // Takes the user through removing the unreadable entry: once it is gone, the next reading can
    // be `notRegistered`, whose row has Enable.
    return item(requirement, SetupHealthState::review, "Review",
                "Veltrip couldn\u2019t read its autostart entry.\n" + showAutostartFolderAction +
                    " opens the folder that holds it: remove com.olvane.veltrip.desktop there, and this row "
                    "offers Enable.",
                showAutostartFolderAction, SetupHealthSettingsPane::loginItems);
}

} // namespace

// A function where the other titles are constants, because this one depends on the file manager's
// name.
std::string setUpFileManagerAction(const FileManagerName& fileManager) {
    return "Set Up " + fileManager.beforeNounInTitle();
}

// The rows stand in the order of `allSetupHealthRequirements`. Nothing ties the two lists together
// but this order, so a new requirement has to be put at the same place in both.
SetupHealthSnapshot snapshot(const SetupHealthRawStatus& raw) {
    return {{
        menusItem(raw.finderSync, raw.fileManager),
        accessibilityItem(raw.accessibilityTrusted, raw.fileManager, raw.waylandSession),
        fullDiskAccessItem(raw.fullDiskAccess, raw.fileManager),
        automationItem(raw.automation, raw.fileManager, raw.waylandSession, raw.fileManagerTellsFolders,
                       raw.titleSettingNeedsRestart),
        launchAtLoginItem(raw.launchAtLogin, raw.fileManager),
    }};
}

} // namespace veltrip::SetupHealthPolicy
