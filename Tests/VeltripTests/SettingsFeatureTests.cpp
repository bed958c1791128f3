/*
 * Checks the settings window from its entry points to the parts of the app that its controls
 * drive. Commands and tray actions go in through the delegate, and the effects are read from
 * stored preferences, the tray, the shelf, the log and the recorded clipboard, alerts and opened
 * links. A control is changed first and its effect is read straight after.
 */
#include "AppJobsTest.h"

#include "Veltrip/PanelWindow.h"
#include "Veltrip/Settings/PreferencesWindowController.h"
#include "Veltrip/Settings/SettingsFeature.h"
#include "Veltrip/Settings/SupportReport.h"
#include "Veltrip/Tray/TrayFeature.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Support/SupportCopiedBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <cstdlib>
#include <sys/stat.h>

namespace veltrip {
namespace {

class SettingsFeatureTest : public testing::AppJobsTest {};

TEST_F(SettingsFeatureTest, TheVerbAndTheTrayOpenOneSettingsWindow) {
    send(VTCommand::Verb::showPreferences, {}, std::nullopt);
    PreferencesWindowController& controller = delegate().settings().prefsWindowController();
    EXPECT_TRUE(controller.window()->isVisible());
    controller.closePanel();
    EXPECT_FALSE(controller.window()->isVisible());

    delegate().tray().perform(AppAction::showPreferences);
    // The address is compared because the tray must bring back the window the verb opened, not a
    // second one. Closing only hid it, so the reference is still good.
    EXPECT_EQ(&delegate().settings().prefsWindowController(), &controller);
    EXPECT_TRUE(controller.window()->isVisible());
}

TEST_F(SettingsFeatureTest, TheTraysSupportItemCopiesTheMessageAndOpensTheMailProgram) {
    workspace_.linkHandlerName = "Fake Mail";
    // The answer is set before the action, which is the moment the alert asks for it.
    alerts_.willAnswer(0);
    delegate().tray().perform(AppAction::contactSupport);

    const auto info = SupportReport::versionInfo();
    // The expected text is built from the same version information as the app's, so the test holds
    // for any version and system it runs on.
    const std::string body =
        SupportCopiedBox::supportBody(info.version, info.build, info.osName, info.osVersion);
    EXPECT_EQ(pasteboard_.string(), body);
    ASSERT_EQ(alerts_.shown().size(), 1u);
    EXPECT_EQ(alerts_.shown()[0].messageText, "Your message is copied");
    // No sheet window means that the alert stands on its own and is not attached to another
    // window.
    EXPECT_EQ(alerts_.shown()[0].sheetWindow, std::nullopt);
    EXPECT_EQ(workspace_.openedURLs(), std::vector<std::string>{*SupportCopiedBox::mailtoURL(
                                           SupportCopiedBox::supportSubject(info.version), body)});
}

TEST_F(SettingsFeatureTest, TheShelfMovesToTheChosenPosition) {
    PreferencesWindowController& controller = delegate().settings().prefsWindowController();
    controller.shelfPositionPopup()->setCurrentIndex(2);
    // Qt emits activated only when a user picks an entry, not for setCurrentIndex, so the signal
    // is sent by hand.
    emit controller.shelfPositionPopup()->activated(2);
    EXPECT_EQ(Preferences::shelfPosition(), ShelfDockGeometry::Position::bottom);
    // The running shelf has to follow as well as the stored preference.
    EXPECT_EQ(delegate().shelf().shelfWindowController().model().shelfPosition(),
              ShelfDockGeometry::Position::bottom);
    EXPECT_TRUE(logged("shelf: position preference -> bottom"));
}

TEST_F(SettingsFeatureTest, SwitchesReachWhatTheyDrive) {
    // A terminal and an editor are installed.
    for (const char* program : {"xterm", "code"}) {
        // Empty scripts are enough, as long as they are marked executable and can be found.
        writeFile(path(std::string("bin/") + program), "#!/bin/sh\n");
        ::chmod(path(std::string("bin/") + program).c_str(), 0755);
    }
    // The folder goes in front of the existing search path, which is kept, and this is done before
    // the settings window is first asked for.
    setenv("PATH", (path("bin") + ":" + std::getenv("PATH")).c_str(), 1);
    PreferencesWindowController& controller = delegate().settings().prefsWindowController();
    controller.showWindow();

    // The tray icon comes and goes.
    ASSERT_TRUE(Preferences::showInMenuBarEnabled());
    delegate().tray().installMenuBarItem();
    ASSERT_NE(delegate().tray().statusItem(), nullptr);
    controller.menuBarCheckbox()->click();
    // The icon's object is gone, not just hidden, and the second click makes one again.
    EXPECT_EQ(delegate().tray().statusItem(), nullptr);
    controller.menuBarCheckbox()->click();
    EXPECT_NE(delegate().tray().statusItem(), nullptr);

    // The menu program's open-in items follow the switches.
    ASSERT_TRUE(controller.openTerminalCheckbox()->isChecked());
    ASSERT_TRUE(controller.openEditorCheckbox()->isChecked());
    controller.openTerminalCheckbox()->click();
    // The first value is the terminal, the second iTerm and the third the editor. Only the first
    // changes with the click; iTerm is false throughout.
    EXPECT_EQ(Preferences::openAppAvailability(), (OpenAppAvailability{false, false, true}));
    EXPECT_TRUE(logged("open tools availability: terminal=false iterm=false editor=true"));
    controller.openTerminalCheckbox()->click();
    EXPECT_EQ(Preferences::openAppAvailability(), (OpenAppAvailability{true, false, true}));
}

} // namespace
} // namespace veltrip
