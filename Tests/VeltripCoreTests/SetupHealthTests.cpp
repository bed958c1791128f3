#include "VeltripCore/SetupHealth/SetupHealthPolicy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrip {
namespace {

using enum SetupHealthState;
using Pane = SetupHealthSettingsPane;

constexpr std::string_view bundleID = "com.olvane.veltrip.Extension";

TEST(SetupHealth, ParsesTheRegistryListing) {
    using enum FinderSyncExtensionStatus;
    struct Case {
        std::string output;
        std::string_view bundle;
        FinderSyncExtensionStatus expected;
    };
    const std::vector<Case> cases = {
        {"", bundleID, notFound},
        {"  \n\t\n \r\n  ", bundleID, notFound},
        {"+    com.olvane.veltrip.Extension(1.4)\n", bundleID, enabled},
        {"   +    com.olvane.veltrip.Extension(1.4)", bundleID, enabled},
        {"!    com.olvane.veltrip.Extension(1.4)", bundleID, enabled},
        {"-    com.olvane.veltrip.Extension(1.4)\n+    com.olvane.veltrip.Extension(1.5)", bundleID, enabled},
        {"=    com.olvane.veltrip.Extension(1.3)\n-    com.olvane.veltrip.Extension(1.4)", bundleID,
         disabled},
        {"=    com.olvane.veltrip.Extension(1.3)", bundleID, superseded},
        {"com.olvane.veltrip.Extension(1.4)", bundleID, presentWithoutElection},
        {"com.olvane.veltrip.Extension(1.4)", "", unknown},
        {"found com.olvane.veltrip.Extension(1.4)", bundleID, unknown},
        // Prefixes compare exactly.
        {"COM.OLVANE.VELTRIP.EXTENSION(1.4)", bundleID, unknown},
        // Every kind of line break ends a line; CR LF and a no-break space trim like the rest.
        {"x\r\n=    com.olvane.veltrip.Extension(1.3)\r\n", bundleID, superseded},
        {"x\u2028+ a", bundleID, enabled},
        {"x\u2029- a", bundleID, disabled},
        {"x\u0085- a", bundleID, disabled},
        {"x\v- a", bundleID, disabled},
        {"x\f- a", bundleID, disabled},
        {"x\r- a", bundleID, disabled},
        {"\u00a0- a", bundleID, disabled},
        // A mark inside a line is no election.
        {"x - a", bundleID, unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsePlugInKitElection(c.output, c.bundle), c.expected) << c.output;
}

TEST(SetupHealth, EnumerationTextsRoundTrip) {
    EXPECT_EQ(toString(SetupHealthRequirement::launchAtLogin), "launchAtLogin");
    EXPECT_EQ(title(SetupHealthRequirement::finderSyncExtension), "Finder Extension");
    EXPECT_EQ(title(SetupHealthRequirement::launchAtLogin), "Launch at Login");
    for (const auto requirement : allSetupHealthRequirements)
        EXPECT_EQ(fromString<SetupHealthRequirement>(toString(requirement)), requirement);
    EXPECT_EQ(fromString<SetupHealthRequirement>("Automation"), std::nullopt);
    EXPECT_EQ(fromString<SetupHealthState>("needsAction"), needsAction);
    EXPECT_EQ(fromString<SetupHealthState>("fine"), std::nullopt);
    EXPECT_EQ(toString(Pane::finderExtensions),
              "x-apple.systempreferences:com.apple.ExtensionsPreferences?com.apple.FinderSync");
    EXPECT_EQ(toString(Pane::fullDiskAccess),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");
    EXPECT_EQ(fromString<Pane>("x-apple.systempreferences:com.apple.LoginItems-Settings.extension"),
              Pane::loginItems);
    EXPECT_EQ(fromString<Pane>("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"),
              Pane::automation);
    EXPECT_EQ(fromString<Pane>("x-apple.systempreferences:com.apple.preference.security"), std::nullopt);
}

SetupHealthRawStatus allReady() {
    return {FinderSyncExtensionStatus::enabled, true, FullDiskAccessStatus::granted,
            AutomationPermissionStatus::granted, LaunchAtLoginStatus::enabled};
}

TEST(SetupHealth, AllReady) {
    const auto snapshot = SetupHealthPolicy::snapshot(allReady(), 15, "Applications");
    EXPECT_EQ(
        snapshot.items,
        (std::vector<SetupHealthItem>{
            {SetupHealthRequirement::finderSyncExtension, ready, "Enabled",
             "Veltrip menus are available in Finder.", std::nullopt, std::nullopt, false, false},
            {SetupHealthRequirement::accessibility, ready, "Allowed",
             "Veltrip can follow Finder windows for Shelf attachment.", std::nullopt, std::nullopt, false,
             false},
            {SetupHealthRequirement::fullDiskAccess, ready, "Allowed",
             "Veltrip can operate on protected user folders when requested.", std::nullopt, std::nullopt,
             false, false},
            {SetupHealthRequirement::automation, ready, "Allowed",
             "Veltrip can read the folder open in Finder for the Shelf and Destinations, and your selection "
             "for the keyboard shuttle.",
             std::nullopt, std::nullopt, true, false},
            {SetupHealthRequirement::launchAtLogin, ready, "Enabled",
             "Veltrip starts automatically when you sign in.", std::nullopt, std::nullopt, false, false},
        }));
    EXPECT_EQ(snapshot.attentionCount(), 0);
    EXPECT_FALSE(snapshot.needsAttention());
}

TEST(SetupHealth, AttentionCountsRequiredItemsOnly) {
    auto raw = allReady();
    raw.automation = AutomationPermissionStatus::denied;
    const auto onlyAutomation = SetupHealthPolicy::snapshot(raw, 15, "Applications");
    EXPECT_EQ(onlyAutomation.items[3].state, review);
    EXPECT_EQ(onlyAutomation.attentionCount(), 0);
    EXPECT_FALSE(onlyAutomation.needsAttention());

    raw.finderSync = FinderSyncExtensionStatus::superseded;
    const auto oneReview = SetupHealthPolicy::snapshot(raw, 15, "Applications");
    EXPECT_EQ(oneReview.attentionCount(), 1);
    EXPECT_TRUE(oneReview.needsAttention());

    raw = {FinderSyncExtensionStatus::notFound, false, FullDiskAccessStatus::denied,
           AutomationPermissionStatus::unknown, LaunchAtLoginStatus::unknown};
    EXPECT_EQ(SetupHealthPolicy::snapshot(raw, 15, "Applications").attentionCount(), 4);
    EXPECT_NE(SetupHealthPolicy::snapshot(raw, 15, "Applications"), oneReview);
    EXPECT_EQ(SetupHealthPolicy::snapshot(raw, 15, "Applications"),
              SetupHealthPolicy::snapshot(raw, 15, "Applications"));
}

TEST(SetupHealth, FiveItemsInFixedOrderWhateverTheReadings) {
    const std::vector<SetupHealthRequirement> order(allSetupHealthRequirements.begin(),
                                                    allSetupHealthRequirements.end());
    for (const auto finder :
         {FinderSyncExtensionStatus::enabled, FinderSyncExtensionStatus::disabled,
          FinderSyncExtensionStatus::unknown, FinderSyncExtensionStatus::superseded,
          FinderSyncExtensionStatus::notFound, FinderSyncExtensionStatus::presentWithoutElection})
        for (const auto disk :
             {FullDiskAccessStatus::granted, FullDiskAccessStatus::denied, FullDiskAccessStatus::unknown})
            for (const auto login : {LaunchAtLoginStatus::enabled, LaunchAtLoginStatus::notRegistered,
                                     LaunchAtLoginStatus::requiresApproval, LaunchAtLoginStatus::notFound,
                                     LaunchAtLoginStatus::unknown}) {
                const auto snapshot = SetupHealthPolicy::snapshot(
                    {finder, false, disk, AutomationPermissionStatus::notDetermined, login}, 26,
                    "Applications");
                std::vector<SetupHealthRequirement> seen;
                for (const auto& item : snapshot.items) {
                    seen.push_back(item.requirement);
                    // Only a denied Full Disk Access offers to reopen the app.
                    EXPECT_EQ(item.offersReopen,
                              disk == FullDiskAccessStatus::denied &&
                                  item.requirement == SetupHealthRequirement::fullDiskAccess);
                    // Every action opens a pane except "Enable", which the app performs itself.
                    if (item.actionTitle)
                        EXPECT_EQ(!item.settingsPane.has_value(), *item.actionTitle == "Enable")
                            << *item.actionTitle;
                    else
                        EXPECT_FALSE(item.settingsPane);
                }
                EXPECT_EQ(seen, order);
            }
}

struct FinderCase {
    FinderSyncExtensionStatus status;
    int osMajor;
    SetupHealthState state;
    std::string word;
    std::string detail;
};

TEST(SetupHealth, FinderExtensionRows) {
    using enum FinderSyncExtensionStatus;
    const std::string privacy =
        "System Settings \u25b8 Privacy & Security \u25b8 Extensions \u25b8 Added extensions";
    const std::string general15 =
        "System Settings \u25b8 General \u25b8 Login Items & Extensions, scroll down to "
        "Extensions, open File Providers";
    const std::string general16 =
        "System Settings \u25b8 General \u25b8 Login Items, scroll down to Extensions, open File Providers";
    const std::vector<FinderCase> cases = {
        {disabled, 14, needsAction, "Disabled",
         "Turn on the Veltrip extension so Finder shows its toolbar button and menus. Open " + privacy +
             ", then tick Finder extensions under Veltrip."},
        {disabled, 15, needsAction, "Disabled",
         "Turn on the Veltrip extension so Finder shows its toolbar button and menus. Open " + general15 +
             ", then switch Veltrip on."},
        {disabled, 16, needsAction, "Disabled",
         "Turn on the Veltrip extension so Finder shows its toolbar button and menus. Open " + general16 +
             ", then switch Veltrip on."},
        {unknown, 14, review, "Check Required",
         "Veltrip couldn't read the extension's state from macOS. Open " + privacy +
             " and confirm Finder extensions is ticked under Veltrip."},
        {unknown, 15, review, "Check Required",
         "Veltrip couldn't read the extension's state from macOS. Open " + general15 +
             " and confirm Veltrip is switched on."},
        {superseded, 14, review, "Superseded",
         "macOS lists another registered copy ahead of this one. Open " + privacy +
             ", turn off old copies, and tick Finder extensions under this Veltrip."},
        {superseded, 26, review, "Superseded",
         "macOS lists another registered copy ahead of this one. Open " + general16 +
             ", turn off old copies, and switch this Veltrip on."},
        {notFound, 13, unavailable, "Not Registered",
         "macOS isn't listing the Veltrip extension yet. Launch Veltrip once to register it, then open " +
             privacy + " and tick Finder extensions under Veltrip."},
        {notFound, 15, unavailable, "Not Registered",
         "macOS isn't listing the Veltrip extension yet. Launch Veltrip once to register it, then open " +
             general15 + " and switch it on."},
        {presentWithoutElection, 14, review, "Registered",
         "Turn on the Veltrip extension so Finder shows its toolbar button and menus.  Open " + privacy +
             ", then tick Finder extensions under Veltrip.  If it is already ticked, you are all set."},
        {presentWithoutElection, 27, review, "Registered",
         "Turn on the Veltrip extension so Finder shows its toolbar button and menus.  Open " + general16 +
             ", then switch Veltrip on.  If the switch is already on, you are all set."},
    };
    for (const auto& c : cases) {
        auto raw = allReady();
        raw.finderSync = c.status;
        const auto item = SetupHealthPolicy::snapshot(raw, c.osMajor, "Applications").items[0];
        EXPECT_EQ(item, (SetupHealthItem{SetupHealthRequirement::finderSyncExtension, c.state, c.word,
                                         c.detail, "Open Extensions", Pane::finderExtensions, false, false}))
            << c.word << " on " << c.osMajor;
    }
}

TEST(SetupHealth, LoginItemsPageName) {
    EXPECT_EQ(SetupHealthPolicy::loginItemsPageName(14), "Login Items");
    EXPECT_EQ(SetupHealthPolicy::loginItemsPageName(15), "Login Items & Extensions");
    EXPECT_EQ(SetupHealthPolicy::loginItemsPageName(16), "Login Items");
}

// No-break spaces inside the names of a settings path, ordinary ones around the arrows.
const std::string systemSettings = "System\u00a0Settings \u25b8 Privacy\u00a0&\u00a0Security \u25b8 ";

TEST(SetupHealth, PrivacyRows) {
    auto raw = allReady();
    raw.accessibilityTrusted = false;
    raw.fullDiskAccess = FullDiskAccessStatus::denied;
    const auto grant = [](const std::string& pane, const std::string& folder) {
        return "To turn it on, go to " + systemSettings + pane +
               " and turn on the switch next to Veltrip.  If Veltrip is not in the list, click + below the "
               "list and "
               "choose Veltrip in your " +
               folder + " folder.";
    };
    const auto on26 = SetupHealthPolicy::snapshot(raw, 26, "Applications");
    EXPECT_EQ(
        on26.items[1],
        (SetupHealthItem{SetupHealthRequirement::accessibility, needsAction, "Missing",
                         "Allow Veltrip to control your computer so the Shelf can follow Finder windows.\n" +
                             grant("Accessibility", "Applications"),
                         "Open Accessibility", Pane::accessibility, false, false}));
    EXPECT_EQ(
        on26.items[2],
        (SetupHealthItem{SetupHealthRequirement::fullDiskAccess, needsAction, "Missing",
                         "Allow Full Disk Access so Veltrip can move, copy, and trash files across protected "
                         "locations.\n" +
                             grant("Full\u00a0Disk\u00a0Access", "Applications"),
                         "Open Full Disk Access", Pane::fullDiskAccess, false, true}));

    const auto on27 = SetupHealthPolicy::snapshot(raw, 27, "Downloads");
    EXPECT_EQ(on27.items[1].detail,
              "Allow Veltrip to control your computer so the Shelf can follow Finder windows.\n" +
                  grant("Device\u00a0Control\u00a0and\u00a0Data\u00a0Access", "Downloads"));
    EXPECT_EQ(on27.items[2].detail,
              "Allow Full Disk Access so Veltrip can move, copy, and trash files across "
              "protected locations.\n" +
                  grant("Full\u00a0Disk\u00a0Access", "Downloads"));

    raw.fullDiskAccess = FullDiskAccessStatus::unknown;
    EXPECT_EQ(
        SetupHealthPolicy::snapshot(raw, 27, "Apps").items[2],
        (SetupHealthItem{SetupHealthRequirement::fullDiskAccess, review, "Review",
                         "Veltrip can\u2019t check Full Disk Access on this Mac.\nTo check it, go to " +
                             systemSettings +
                             "Full\u00a0Disk\u00a0Access and make sure the switch next to Veltrip is on.  If "
                             "Veltrip is not in the list, click + below the list and choose Veltrip in your "
                             "Apps folder.",
                         "Open Full Disk Access", Pane::fullDiskAccess, false, false}));
}

TEST(SetupHealth, AutomationRows) {
    using enum AutomationPermissionStatus;
    const std::string path = systemSettings + "Automation";
    struct Case {
        AutomationPermissionStatus status;
        SetupHealthItem expected;
    };
    const std::vector<Case> cases = {
        {denied,
         {SetupHealthRequirement::automation, review, "Not Allowed",
          "The Shelf's Move Here, Copy Here and New Folder, adding Destinations and the keyboard shuttle "
          "need this.\n"
          "To allow it, go to " +
              path + ", click the arrow next to Veltrip and turn on Finder.",
          "Open Automation", Pane::automation, true, false}},
        {notDetermined,
         {SetupHealthRequirement::automation, review, "Not Asked Yet",
          "macOS asks once, the first time Veltrip needs the folder open in Finder.  Nothing to do here "
          "until then.",
          "Open Automation", Pane::automation, true, false}},
        {targetUnavailable,
         {SetupHealthRequirement::automation, review, "Not Checked",
          "Open Finder, then refresh this setup check.  Veltrip uses this to read the folder open in Finder.",
          std::nullopt, std::nullopt, true, false}},
        {unknown,
         {SetupHealthRequirement::automation, review, "Not Checked",
          "Veltrip could not read this setting without asking.  It uses this to read the folder open in "
          "Finder.\n"
          "To check it, go to " +
              path + ", click the arrow next to Veltrip and make sure Finder is turned on.",
          "Open Automation", Pane::automation, true, false}},
    };
    for (const auto& c : cases) {
        auto raw = allReady();
        raw.automation = c.status;
        EXPECT_EQ(SetupHealthPolicy::snapshot(raw, 14, "Applications").items[3], c.expected)
            << c.expected.status;
    }
}

TEST(SetupHealth, LaunchAtLoginRows) {
    using enum LaunchAtLoginStatus;
    const auto steps = [](int osMajor, const std::string& opening, const std::string& ending) {
        const std::string page =
            osMajor == 15 ? "Login\u00a0Items\u00a0&\u00a0Extensions" : "Login\u00a0Items";
        const std::string path = "System\u00a0Settings \u25b8 General \u25b8 " + page;
        if (osMajor <= 25)
            return opening + ", go to " + path +
                   " and find Veltrip in the list of apps that run in the background, then " + ending;
        return opening + ", go to " + path + ", find Veltrip under " +
               (osMajor == 26 ? "App\u00a0Background\u00a0Activity" : "Background\u00a0App\u00a0Activity") +
               " and " + ending;
    };
    // The expected steps spelled out once, so the helper above cannot drift from the wording.
    EXPECT_EQ(
        steps(26, "To check it", "make sure its switch is on."),
        "To check it, go to System\u00a0Settings \u25b8 General \u25b8 Login\u00a0Items, find Veltrip under "
        "App\u00a0Background\u00a0Activity and make sure its switch is on.");
    for (const int osMajor : {14, 15, 25, 26, 27}) {
        auto raw = allReady();
        raw.launchAtLogin = requiresApproval;
        EXPECT_EQ(SetupHealthPolicy::snapshot(raw, osMajor, "Applications").items[4],
                  (SetupHealthItem{SetupHealthRequirement::launchAtLogin, needsAction, "Needs Approval",
                                   "macOS requires approval before Veltrip can launch at login.\n" +
                                       steps(osMajor, "To approve it", "turn on its switch."),
                                   "Open Login Items", Pane::loginItems, false, false}))
            << osMajor;
        raw.launchAtLogin = unknown;
        EXPECT_EQ(SetupHealthPolicy::snapshot(raw, osMajor, "Applications").items[4],
                  (SetupHealthItem{SetupHealthRequirement::launchAtLogin, review, "Review",
                                   "Veltrip could not determine launch-at-login status.\n" +
                                       steps(osMajor, "To check it", "make sure its switch is on."),
                                   "Open Login Items", Pane::loginItems, false, false}))
            << osMajor;
    }
    auto raw = allReady();
    raw.launchAtLogin = notRegistered;
    EXPECT_EQ(SetupHealthPolicy::snapshot(raw, 15, "Applications").items[4],
              (SetupHealthItem{SetupHealthRequirement::launchAtLogin, needsAction, "Off",
                               "Enable launch at login so Veltrip is ready when Finder is ready.", "Enable",
                               std::nullopt, false, false}));
    raw.launchAtLogin = notFound;
    EXPECT_EQ(
        SetupHealthPolicy::snapshot(raw, 15, "Applications").items[4],
        (SetupHealthItem{SetupHealthRequirement::launchAtLogin, needsAction, "Off",
                         "Veltrip isn\u2019t set to launch at login yet. Enable it so it\u2019s ready when "
                         "Finder is.",
                         "Enable", std::nullopt, false, false}));
}

} // namespace
} // namespace veltrip
