/*
 * Checks with GoogleTest how raw setup readings become the five rows, their wording and the
 * attention count that a setup check shows. Most tests take a ready SetupHealthRawStatus from
 * allReady(), change the readings they are about, pass it to SetupHealthPolicy::snapshot and
 * compare a row with a complete SetupHealthItem. Rows are picked by position, so items[0] to
 * items[4] must stay menus, window access, folder access, automation and launch at login. Further
 * tests cover the parser that yields the menu status, the conversions between enumerators and
 * text, and the forms a file manager's name takes inside a sentence. The tests share only
 * constants and helpers that return fresh values, so they do not depend on the order they run in.
 */
#include "OtherDesktopWords.h"

#include "VeltripCore/SetupHealth/SetupHealthPolicy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrip {
namespace {

using enum SetupHealthState;
using Pane = SetupHealthSettingsPane;

constexpr std::string_view bundleID = "com.olvane.veltrip.Extension";

// The parser gets the whole listing and the bundle identifier, and must boil any number of lines
// down to one status. A leading mark decides a line: + and ! mean enabled, - means disabled, =
// means superseded. Without a mark, a line that begins with the identifier still proves the
// extension is present.
TEST(SetupHealth, ParsesTheRegistryListing) {
    using enum FinderSyncExtensionStatus;
    struct Case {
        std::string output;
        std::string_view bundle;
        FinderSyncExtensionStatus expected;
    };
    // Two-line listings pin which line counts: - followed by + is enabled, and = followed by - is
    // disabled. Lines without a mark are passed over, so in "x\r\n=
    // com.olvane.veltrip.Extension(1.3)\r\n" the x is ignored and the second line gives
    // superseded. A marked line counts whatever follows the mark, which is why "- a" is enough for
    // disabled. Output made only of white space is notFound, while text that holds neither a mark
    // nor the identifier at the start of a line is unknown.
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
    // EXPECT_EQ does not stop the loop, so one run reports each failing listing, and the streamed
    // output tells which one it was.
    for (const auto& c : cases)
        EXPECT_EQ(parsePlugInKitElection(c.output, c.bundle), c.expected) << c.output;
}

// toString and fromString must be inverses, since a text that does not convert back would lose its
// value. The literal texts are checked as well, because a round trip alone would still pass if a
// text were changed on both sides.
TEST(SetupHealth, EnumerationTextsRoundTrip) {
    EXPECT_EQ(toString(SetupHealthRequirement::launchAtLogin), "launchAtLogin");
    EXPECT_EQ(title(SetupHealthRequirement::finderSyncExtension), "File Manager Menus");
    EXPECT_EQ(title(SetupHealthRequirement::launchAtLogin), "Launch at Login");
    // Walking the shared list means a requirement added to allSetupHealthRequirements is covered
    // here without touching the test.
    for (const auto requirement : allSetupHealthRequirements)
        EXPECT_EQ(fromString<SetupHealthRequirement>(toString(requirement)), requirement);
    // Matching is case-sensitive: the capital A keeps this from being read as a requirement. An
    // unknown text gives std::nullopt and not some default value.
    EXPECT_EQ(fromString<SetupHealthRequirement>("Automation"), std::nullopt);
    EXPECT_EQ(fromString<SetupHealthState>("needsAction"), needsAction);
    EXPECT_EQ(fromString<SetupHealthState>("fine"), std::nullopt);
    // The text of a pane is the full settings address, so it works as an identifier and must stay
    // exactly as written here.
    EXPECT_EQ(toString(Pane::finderExtensions),
              "x-apple.systempreferences:com.apple.ExtensionsPreferences?com.apple.FinderSync");
    EXPECT_EQ(toString(Pane::fullDiskAccess),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");
    EXPECT_EQ(fromString<Pane>("x-apple.systempreferences:com.apple.LoginItems-Settings.extension"),
              Pane::loginItems);
    EXPECT_EQ(fromString<Pane>("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"),
              Pane::automation);
    // This is the common beginning of the fullDiskAccess and automation addresses without the part
    // after the question mark. It must match neither, which rules out comparing by prefix.
    EXPECT_EQ(fromString<Pane>("x-apple.systempreferences:com.apple.preference.security"), std::nullopt);
}

const FileManagerName gnomeFiles{"GNOME Files"};
// Default construction stands for "no file manager known"; the name's methods then supply a
// general wording such as "the file manager".
const FileManagerName unknownFileManager{};

// Baseline in which each reading is good, returned by value so that a test can spoil one field
// without affecting the others. Fields beyond the six given here, such as waylandSession,
// fileManagerTellsFolders and titleSettingNeedsRestart, keep their defaults; a test that needs
// another value sets it itself.
SetupHealthRawStatus allReady(const FileManagerName& fileManager = gnomeFiles) {
    return {FinderSyncExtensionStatus::enabled, true,
            FullDiskAccessStatus::granted,      AutomationPermissionStatus::granted,
            LaunchAtLoginStatus::enabled,       fileManager};
}

TEST(SetupHealth, AllReady) {
    const auto snapshot = SetupHealthPolicy::snapshot(allReady());
    // Comparing the whole vector checks the number of rows, their order and each field at once.
    // The parentheses around the expected vector are needed because the preprocessor would
    // otherwise split the braced list at its commas into extra macro arguments. Ready rows carry
    // neither an action title nor a pane. The last two values of a row are flags: the first is
    // true here for automation alone, the row that the attention count leaves out, and the second
    // is offersReopen.
    EXPECT_EQ(
        snapshot.items,
        (std::vector<SetupHealthItem>{
            {SetupHealthRequirement::finderSyncExtension, ready, "Enabled",
             "Veltrip menus are available in GNOME Files.", std::nullopt, std::nullopt, false, false},
            {SetupHealthRequirement::accessibility, ready, "Allowed",
             "The window manager publishes its windows, so the Shelf can follow the windows of GNOME Files.",
             std::nullopt, std::nullopt, false, false},
            {SetupHealthRequirement::fullDiskAccess, ready, "Allowed",
             "Veltrip can list your Documents, Desktop and Downloads folders.", std::nullopt, std::nullopt,
             false, false},
            {SetupHealthRequirement::automation, ready, "Allowed",
             "Veltrip can read the folder open in GNOME Files for the Shelf and Destinations, and your "
             "selection for the keyboard shuttle.",
             std::nullopt, std::nullopt, true, false},
            {SetupHealthRequirement::launchAtLogin, ready, "Enabled",
             "Veltrip starts automatically when you sign in.", std::nullopt, std::nullopt, false, false},
        }));
    EXPECT_EQ(snapshot.attentionCount(), 0);
    EXPECT_FALSE(snapshot.needsAttention());
}

// The count must ignore the automation row but include the others as soon as they are not ready,
// whether their state is review, needsAction or unavailable.
TEST(SetupHealth, AttentionCountsRequiredItemsOnly) {
    auto raw = allReady();
    raw.automation = AutomationPermissionStatus::denied;
    const auto onlyAutomation = SetupHealthPolicy::snapshot(raw);
    // The row does change to review, so the zero below comes from the row being left out of the
    // count and not from the denial going unnoticed.
    EXPECT_EQ(onlyAutomation.items[3].state, review);
    EXPECT_EQ(onlyAutomation.attentionCount(), 0);
    EXPECT_FALSE(onlyAutomation.needsAttention());

    // Automation is still denied at this point. Superseded menus add a review row that does count,
    // so the total is 1 and not 2.
    raw.finderSync = FinderSyncExtensionStatus::superseded;
    const auto oneReview = SetupHealthPolicy::snapshot(raw);
    EXPECT_EQ(oneReview.attentionCount(), 1);
    EXPECT_TRUE(oneReview.needsAttention());

    // Assigning a braced list replaces the whole struct, including the file manager, which falls
    // back to the unknown one. Menus, window access, folder access and launch at login each add
    // one, giving 4; the unknown automation reading adds nothing.
    raw = {FinderSyncExtensionStatus::notFound, false, FullDiskAccessStatus::denied,
           AutomationPermissionStatus::unknown, LaunchAtLoginStatus::unknown};
    EXPECT_EQ(SetupHealthPolicy::snapshot(raw).attentionCount(), 4);
    // The next two checks cover the comparison of snapshots: different readings must compare
    // unequal, and the same readings must give equal results when evaluated twice.
    EXPECT_NE(SetupHealthPolicy::snapshot(raw), oneReview);
    EXPECT_EQ(SetupHealthPolicy::snapshot(raw), SetupHealthPolicy::snapshot(raw));
}

// Every combination of readings, for a known file manager, another one and none known.
std::vector<SetupHealthRawStatus> everyReading() {
    // The loops give 3 × 6 × 3 × 5 × 5 × 2 = 2700 readings. Enumerators are listed by hand, so a
    // new status must be added to its loop or the test built on this list will not see it. The
    // Wayland, folder-telling and restart switches are not varied and keep their defaults.
    std::vector<SetupHealthRawStatus> readings;
    for (const auto& fileManager : {gnomeFiles, FileManagerName{"Nemo"}, unknownFileManager})
        for (const auto menus :
             {FinderSyncExtensionStatus::enabled, FinderSyncExtensionStatus::disabled,
              FinderSyncExtensionStatus::unknown, FinderSyncExtensionStatus::superseded,
              FinderSyncExtensionStatus::notFound, FinderSyncExtensionStatus::presentWithoutElection})
            for (const auto disk :
                 {FullDiskAccessStatus::granted, FullDiskAccessStatus::denied, FullDiskAccessStatus::unknown})
                for (const auto automation :
                     {AutomationPermissionStatus::granted, AutomationPermissionStatus::denied,
                      AutomationPermissionStatus::notDetermined,
                      AutomationPermissionStatus::targetUnavailable, AutomationPermissionStatus::unknown})
                    for (const auto login : {LaunchAtLoginStatus::enabled, LaunchAtLoginStatus::notRegistered,
                                             LaunchAtLoginStatus::requiresApproval,
                                             LaunchAtLoginStatus::notFound, LaunchAtLoginStatus::unknown})
                        for (const bool trusted : {true, false})
                            readings.push_back({menus, trusted, disk, automation, login, fileManager});
    return readings;
}

// Every reading: five rows in their order, the one reopen offer, actions that open panes but
// "Enable", and guidance that speaks this desktop and names the file manager the readings concern.
TEST(SetupHealth, EveryReadingGivesFiveRowsWordedForThisDesktop) {
    // Copied into a vector so that it can be compared directly with the rows collected in seen.
    const std::vector<SetupHealthRequirement> order(allSetupHealthRequirements.begin(),
                                                    allSetupHealthRequirements.end());
    for (const auto& raw : everyReading()) {
        const auto snapshot = SetupHealthPolicy::snapshot(raw);
        std::vector<SetupHealthRequirement> seen;
        for (const auto& item : snapshot.items) {
            seen.push_back(item.requirement);
            // Reopening is offered on the folder access row only, and only when access was denied.
            // An unknown reading must not offer it.
            EXPECT_EQ(item.offersReopen, raw.fullDiskAccess == FullDiskAccessStatus::denied &&
                                             item.requirement == SetupHealthRequirement::fullDiskAccess);
            if (item.actionTitle) {
                // The two sides must differ in step: a button without a pane has to be Enable, and
                // Enable must have no pane. A new action that opens nothing would break this rule.
                EXPECT_EQ(!item.settingsPane.has_value(),
                          *item.actionTitle == SetupHealthPolicy::enableAction)
                    << *item.actionTitle;
            } else {
                // A pane without an action title would leave the user no button to reach it, so
                // both are missing together.
                EXPECT_FALSE(item.settingsPane);
            }
            // These four texts are what a row puts on screen. A missing action title is replaced
            // by an empty text, which passes the searches below, so no separate branch is needed.
            for (const std::string& text : {std::string(title(item.requirement)), item.status, item.detail,
                                            item.actionTitle.value_or("")}) {
                EXPECT_EQ(testing::otherDesktopWord(text), std::nullopt) << text;
                // One blank between words and sentences, as everywhere on screen.
                EXPECT_EQ(text.find("  "), std::string::npos) << text;
                // No file manager is called by a name the readings do not give.
                for (const std::string name : {"GNOME Files", "Nemo"}) {
                    // With Nemo in the readings, only "GNOME Files" is searched for; with no known
                    // file manager, both names must be absent. This catches a name written
                    // straight into a message instead of being taken from the readings.
                    if (name != raw.fileManager.name) {
                        EXPECT_EQ(text.find(name), std::string::npos) << text;
                    }
                }
            }
        }
        // Comparing the collected sequence catches a missing, repeated or misplaced row, which the
        // checks on single items would let through.
        EXPECT_EQ(seen, order);
        // The rows about its windows and its folder name the file manager.
        for (const auto index : {1, 3}) {
            // Index 1 is window access and index 3 is automation. Either form of the name is
            // accepted because the unknown file manager reads "the file manager" within a sentence
            // but "The file manager" at its start; for a known name both forms are the same.
            const std::string& detail = snapshot.items[index].detail;
            EXPECT_TRUE(detail.find(raw.fileManager.inSentence()) != std::string::npos ||
                        detail.find(raw.fileManager.atSentenceStart()) != std::string::npos)
                << detail;
        }
    }
}

// Covers the five menu statuses other than enabled. Word, state and detail vary, while the action
// stays Install Menus with the finderExtensions pane.
TEST(SetupHealth, MenuRows) {
    using enum FinderSyncExtensionStatus;
    struct Case {
        FinderSyncExtensionStatus status;
        FileManagerName fileManager;
        SetupHealthState state;
        std::string word;
        std::string detail;
    };
    const std::vector<Case> cases = {
        {disabled, gnomeFiles, needsAction, "Disabled",
         "A Veltrip menu entry is there but cannot be run, so GNOME Files leaves the Veltrip menu out. "
         "Install "
         "Menus writes the entries again for you."},
        {unknown, unknownFileManager, review, "Check Required",
         "Veltrip couldn't read one of its menu entries. Install Menus writes them again, so the file "
         "manager "
         "shows the Veltrip menu."},
        {superseded, gnomeFiles, review, "Superseded",
         "The menu entries run another copy of Veltrip. Install Menus points them at this copy."},
        {notFound, unknownFileManager, unavailable, "Not Installed",
         "The Veltrip menu isn\u2019t in the file manager yet. Install Menus adds it to the menus of every "
         "file manager Veltrip knows, for you only."},
        {presentWithoutElection, FileManagerName{"Thunar"}, review, "Installed",
         "A Veltrip menu entry is there, but Veltrip can\u2019t tell which program it runs. Install Menus "
         "writes the entries again for this copy. If Thunar already shows the Veltrip menu, you are all "
         "set."},
    };
    for (const auto& c : cases) {
        // Only the menu status and the name differ from the ready baseline, so a mismatch in
        // items[0] points to the menu wording itself.
        auto raw = allReady(c.fileManager);
        raw.finderSync = c.status;
        EXPECT_EQ(SetupHealthPolicy::snapshot(raw).items[0],
                  (SetupHealthItem{SetupHealthRequirement::finderSyncExtension, c.state, c.word, c.detail,
                                   "Install Menus", Pane::finderExtensions, false, false}))
            << c.word;
    }
}

TEST(SetupHealth, WindowAndFolderAccessRows) {
    auto raw = allReady(unknownFileManager);
    // Window and folder access are spoiled together because they land in separate rows, items[1]
    // and items[2], and must not influence each other.
    raw.accessibilityTrusted = false;
    raw.fullDiskAccess = FullDiskAccessStatus::denied;
    const auto snapshot = SetupHealthPolicy::snapshot(raw);
    EXPECT_EQ(
        snapshot.items[1],
        (SetupHealthItem{SetupHealthRequirement::accessibility, needsAction, "Missing",
                         "The window manager doesn\u2019t publish its list of windows, so the Shelf "
                         "can\u2019t follow the windows of the file manager.\nA window manager that keeps "
                         "the EWMH window list, such as your desktop\u2019s own, makes this work. Check "
                         "Window Manager says which one runs and what it lacks.",
                         "Check Window Manager", Pane::accessibility, false, false}));
    // The line break in the detail separates what is wrong from what to do about it. The final
    // true is the reopen offer, matching the advice to quit and reopen once access has been given.
    EXPECT_EQ(
        snapshot.items[2],
        (SetupHealthItem{SetupHealthRequirement::fullDiskAccess, needsAction, "Missing",
                         "Veltrip may not list one of your Documents, Desktop and Downloads folders, so "
                         "it can\u2019t move, copy or trash files there.\nShow Folder opens that folder "
                         "in the file manager: give yourself read access to it, or let Veltrip out of "
                         "the sandbox that confines it, then quit and reopen Veltrip.",
                         "Show Folder", Pane::fullDiskAccess, false, true}));

    // Going from denied to unknown lowers the row from needsAction to review and withdraws the
    // reopen offer, while the Show Folder button stays.
    raw.fullDiskAccess = FullDiskAccessStatus::unknown;
    EXPECT_EQ(SetupHealthPolicy::snapshot(raw).items[2],
              (SetupHealthItem{SetupHealthRequirement::fullDiskAccess, review, "Review",
                               "Veltrip can\u2019t check its access to your folders: none of your Documents, "
                               "Desktop and Downloads folders is there to try.\nShow Folder opens the first "
                               "folder that refuses Veltrip, once one does.",
                               "Show Folder", Pane::fullDiskAccess, false, false}));
}

// The automation wording depends on three inputs: the permission status, whether the file manager
// can tell its folder at all, and whether its title setting takes effect only after a restart. In
// each case the state is review and the row keeps the flag that leaves it out of the attention
// count.
TEST(SetupHealth, AutomationRows) {
    using enum AutomationPermissionStatus;
    // The two switches default to the common case, so most entries omit them. Because
    // initialisation is positional, an entry that sets needsRestart has to spell out tellsFolders
    // first, as the Dolphin entries do with true, true.
    struct Case {
        AutomationPermissionStatus status;
        FileManagerName fileManager;
        SetupHealthItem expected;
        bool tellsFolders = true;
        bool needsRestart = false;
    };
    // Denied gives two different rows: with tellsFolders true it is "Not Allowed" with a Set Up
    // button, with false it is "Not Available" without one. A restart requirement adds its
    // sentence at the end of the detail, as the two Dolphin entries show. With targetUnavailable
    // there is no button either, since the user is asked to open the file manager first. For an
    // unknown file manager the button reads "Set Up File Manager", without the article.
    const std::vector<Case> cases = {
        {denied,
         FileManagerName{"Nemo"},
         {SetupHealthRequirement::automation, review, "Not Allowed",
          "The Shelf's Move Here, Copy Here and New Folder, adding Destinations and the keyboard shuttle "
          "need this.\nNemo doesn\u2019t tell Veltrip which folder it shows. Set Up Nemo turns on its "
          "setting "
          "that puts the full path in window titles, where it has one.",
          "Set Up Nemo", Pane::automation, true, false}},
        // Dolphin reads its settings file only when it starts.
        {denied,
         FileManagerName{"Dolphin"},
         {SetupHealthRequirement::automation, review, "Not Allowed",
          "The Shelf's Move Here, Copy Here and New Folder, adding Destinations and the keyboard shuttle "
          "need this.\nDolphin doesn\u2019t tell Veltrip which folder it shows. Set Up Dolphin turns on its "
          "setting that puts the full path in window titles, where it has one. Dolphin must be restarted "
          "to take it: close all its windows and open it again.",
          "Set Up Dolphin", Pane::automation, true, false},
         true,
         true},
        {unknown,
         FileManagerName{"Dolphin"},
         {SetupHealthRequirement::automation, review, "Not Checked",
          "Dolphin didn\u2019t answer when Veltrip asked which folder it shows. Veltrip uses this to read "
          "the folder open in Dolphin.\nSet Up Dolphin starts it and turns on what it needs; then refresh "
          "this setup check. Dolphin must be restarted to take it: close all its windows and open it "
          "again.",
          "Set Up Dolphin", Pane::automation, true, false},
         true,
         true},
        // Caja tells its folders in no way: nothing to set up.
        {denied,
         FileManagerName{"Caja"},
         {SetupHealthRequirement::automation, review, "Not Available",
          "Caja tells no other program which folder it shows, neither in its window titles nor over "
          "D-Bus, so the Shelf\u2019s Move Here, Copy Here and New Folder, adding Destinations and the "
          "keyboard shuttle\u2019s drop can\u2019t use it. Move Shelf Here and Copy Shelf Here in the "
          "Veltrip menu of a folder still work.",
          std::nullopt, std::nullopt, true, false},
         false},
        {notDetermined,
         gnomeFiles,
         {SetupHealthRequirement::automation, review, "Not Asked Yet",
          "Veltrip asks once, the first time it needs the folder open in GNOME Files. Nothing to do here "
          "until then.",
          "Set Up GNOME Files", Pane::automation, true, false}},
        {targetUnavailable,
         unknownFileManager,
         {SetupHealthRequirement::automation, review, "Not Checked",
          "Open the file manager, then refresh this setup check. Veltrip uses this to read the folder open "
          "in the file manager.",
          std::nullopt, std::nullopt, true, false}},
        {unknown,
         unknownFileManager,
         {SetupHealthRequirement::automation, review, "Not Checked",
          "The file manager didn\u2019t answer when Veltrip asked which folder it shows. Veltrip uses this "
          "to "
          "read the folder open in the file manager.\nSet Up File Manager starts it and turns on what it "
          "needs; then refresh this setup check.",
          "Set Up File Manager", Pane::automation, true, false}},
    };
    for (const auto& c : cases) {
        auto raw = allReady(c.fileManager);
        raw.automation = c.status;
        // Both switches are copied for each case, since the same status can lead to different
        // texts depending on them.
        raw.fileManagerTellsFolders = c.tellsFolders;
        raw.titleSettingNeedsRestart = c.needsRestart;
        EXPECT_EQ(SetupHealthPolicy::snapshot(raw).items[3], c.expected) << c.expected.status;
    }
}

// Covers the four launch statuses other than enabled, which split into two remedies: Enable writes
// the autostart entry, and Show Autostart Folder leaves the change to the user.
TEST(SetupHealth, LaunchAtLoginRows) {
    using enum LaunchAtLoginStatus;
    struct Case {
        LaunchAtLoginStatus status;
        SetupHealthItem expected;
    };
    // notRegistered and notFound share the word "Off" and the Enable action without a pane, and
    // differ only in the detail. requiresApproval and unknown open the loginItems pane instead.
    // Only unknown is a review; the other three need action.
    const std::vector<Case> cases = {
        {notRegistered,
         {SetupHealthRequirement::launchAtLogin, needsAction, "Off",
          "Enable launch at login so Veltrip is ready when GNOME Files is. Enable writes Veltrip\u2019s "
          "autostart entry.",
          "Enable", std::nullopt, false, false}},
        {requiresApproval,
         {SetupHealthRequirement::launchAtLogin, needsAction, "Needs Approval",
          "Veltrip\u2019s autostart entry is there, but the desktop keeps it switched off.\nSwitch Veltrip "
          "on "
          "in your desktop\u2019s startup applications; Show Autostart Folder opens the folder that holds "
          "the "
          "entry.",
          "Show Autostart Folder", Pane::loginItems, false, false}},
        {notFound,
         {SetupHealthRequirement::launchAtLogin, needsAction, "Off",
          "Veltrip\u2019s autostart entry starts a program that isn\u2019t there any more. Enable writes it "
          "again for this copy.",
          "Enable", std::nullopt, false, false}},
        {unknown,
         {SetupHealthRequirement::launchAtLogin, review, "Review",
          "Veltrip couldn\u2019t read its autostart entry.\nShow Autostart Folder opens the folder that "
          "holds "
          "it: remove com.olvane.veltrip.desktop there, and this row offers Enable.",
          "Show Autostart Folder", Pane::loginItems, false, false}},
    };
    for (const auto& c : cases) {
        // The baseline is rebuilt for each case, and its GNOME Files name is what the
        // notRegistered detail must contain.
        auto raw = allReady();
        raw.launchAtLogin = c.status;
        EXPECT_EQ(SetupHealthPolicy::snapshot(raw).items[4], c.expected) << c.expected.status;
    }
}

// In a Wayland session the window and folder rows say what cannot work there and the step that
// makes it work, whatever the readings, and count for nothing the user could fix.
TEST(SetupHealth, AWaylandSessionSaysWhatIsOutOfReachAndNeedsNoAttention) {
    // Two trust values times three automation statuses make six readings, and they must all give
    // the same two rows. The session therefore takes precedence even over good readings such as
    // trusted and granted.
    for (const bool trusted : {true, false})
        for (const auto automation : {AutomationPermissionStatus::granted, AutomationPermissionStatus::denied,
                                      AutomationPermissionStatus::unknown}) {
            auto raw = allReady();
            raw.waylandSession = true;
            raw.accessibilityTrusted = trusted;
            raw.automation = automation;
            const auto snapshot = SetupHealthPolicy::snapshot(raw);
            // The first flag is true here, although the window access row carries false outside
            // Wayland. An unavailable state alone would not keep the row out of the count, as the
            // notFound menus in AttentionCountsRequiredItemsOnly show.
            EXPECT_EQ(
                snapshot.items[1],
                (SetupHealthItem{SetupHealthRequirement::accessibility, unavailable, "Not Available",
                                 "In a Wayland session the Shelf can\u2019t follow the windows of GNOME "
                                 "Files, so it floats on its own, and the keyboard shuttle\u2019s shortcuts "
                                 "are not available.\nSign in to an X11 session for this to work.",
                                 std::nullopt, std::nullopt, true, false}));
            EXPECT_EQ(
                snapshot.items[3],
                (SetupHealthItem{SetupHealthRequirement::automation, unavailable, "Not Available",
                                 "In a Wayland session Veltrip can\u2019t tell which folder is open in GNOME "
                                 "Files, so the Shelf\u2019s Move Here, Copy Here and New Folder, adding "
                                 "Destinations and the keyboard shuttle can\u2019t use it. Move Shelf Here "
                                 "and Copy Shelf Here in the Veltrip menu still work.\nSign in to an X11 "
                                 "session for this to work.",
                                 std::nullopt, std::nullopt, true, false}));
            // The remaining three rows are ready from the baseline, so zero proves that neither
            // unavailable row is counted.
            EXPECT_EQ(snapshot.attentionCount(), 0);
        }
}

// A known name is the same in each position. The general wording has to change its article and
// capitals, which is why callers choose a form by its place in the text instead of using the name
// directly.
TEST(FileManagerName, FitsEachPlaceInAText) {
    struct Case {
        FileManagerName name;
        std::vector<std::string> forms;
    };
    for (const auto& c : std::vector<Case>{
             {gnomeFiles, {"GNOME Files", "GNOME Files", "GNOME Files", "GNOME Files", "GNOME Files"}},
             {unknownFileManager,
              {"the file manager", "The file manager", "the File Manager", "file manager",
               "File Manager"}}}) {
        // The order of the calls must match the order of forms: in a sentence, at its start, in a
        // title, before a noun, and before a noun in a title. The last two drop the article, so
        // "the File Manager" becomes "File Manager".
        EXPECT_EQ((std::vector<std::string>{c.name.inSentence(), c.name.atSentenceStart(), c.name.inTitle(),
                                            c.name.beforeNoun(), c.name.beforeNounInTitle()}),
                  c.forms);
    }
}

} // namespace
} // namespace veltrip
