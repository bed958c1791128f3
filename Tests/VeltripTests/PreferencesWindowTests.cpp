/*
 * Drives the settings window through its widgets and checks what it shows, what it stores and what
 * it tells the app. The handlers it is built with read their answers from fields of the fixture
 * and write a word into a call log, so a test sets fields, acts on a control, and then compares
 * widgets, Preferences and log. The window is built at the first call of window(), which means
 * that fields and preferences set earlier are part of its first load. Later changes reach it
 * through showWindow(), loadPrefs(), refreshShuttleClashNote() or the registered observer.
 */
#include "AccessibleControl.h"
#include "GuiTest.h"
#include "OtherDesktopWords.h"
#include "ScriptedAlertPresenter.h"
#include "ShownText.h"

#include "Veltrip/PanelWindow.h"
#include "Veltrip/Settings/PreferencesWindowController.h"

#include "VeltripCore/Channel/Preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace veltrip {
namespace {

using Position = ShelfDockGeometry::Position;

// Put into running_, this identifier stands for a program that clashes with the shuttle's keys;
// the note then shows the program's plain name.
constexpr const char* rectangle = "com.knollsoft.Rectangle";

// The window over fake providers that record what it asks of the app.
class PreferencesWindowTest : public testing::GuiTest {
protected:
    // Builds the window on first use and returns the same one until controller_ is reset. The
    // handlers capture the fixture and read its fields when they are called, so a test can change
    // an answer while the window lives.
    PreferencesWindowController& window() {
        if (!controller_) {
            PreferencesWindowController::Handlers handlers;
            handlers.onShowSetupHealth = [this] { calls_.push_back("setupHealth"); };
            handlers.onShelfPositionChanged = [this] { calls_.push_back("shelfPosition"); };
            handlers.onKeyboardShuttleChanged = [this](bool on) {
                calls_.push_back(on ? "shuttle on" : "shuttle off");
            };
            handlers.launchAtLoginStateProvider = [this] { return loginStatus_; };
            handlers.setLaunchAtLogin = [this](bool on) {
                // Records the wish and returns the prepared outcome, but leaves loginStatus_
                // alone. A test in which the switch is to succeed has to change the status itself.
                calls_.push_back(on ? "login on" : "login off");
                return loginOutcome_;
            };
            // A kind that is not in the map reads as not installed, because operator[] adds it as
            // false.
            handlers.openAppInstalledProvider = [this](OpenAppKind kind) { return installed_[kind]; };
            handlers.onOpenAppOverridesChanged = [this] { calls_.push_back("openApps"); };
            handlers.onShowInMenuBarChanged = [this](bool on) {
                calls_.push_back(on ? "menuBar on" : "menuBar off");
            };
            handlers.runningApplications = [this] { return running_; };
            handlers.shuttleKeysHeldElsewhere = [this] { return heldElsewhere_; };
            handlers.shuttleShortcutsAvailable = [this] { return shortcutsAvailable_; };
            handlers.shuttleDesktopBinding = [this] { return desktopBinding_; };
            handlers.observeShuttle = [this](std::function<void()> changed) {
                // Observers are kept here even after the window is gone, so a test can call one
                // late.
                shuttleObservers_.push_back(std::move(changed));
            };
            handlers.onReportBug = [this](QWidget* window) {
                // Tells whether the window passed itself along. controller_ is set once the
                // constructor has returned, so this handler and the next must not be called during
                // construction.
                calls_.push_back(window == controller_->window() ? "reportBug in window" : "reportBug");
            };
            handlers.onContactSupport = [this](QWidget* window) {
                calls_.push_back(window == controller_->window() ? "support in window" : "support");
            };
            handlers.openLoginItemsSettings = [this] { calls_.push_back("loginItemsPane"); };
            controller_ = std::make_unique<PreferencesWindowController>(std::move(handlers), alerts_,
                                                                        "Debian GNU/Linux");
        }
        return *controller_;
    }

    // The window goes before the application does.
    void TearDown() override {
        controller_.reset();
        GuiTest::TearDown();
    }

    // Returns the log and empties it, so an expectation covers just the calls made since the last
    // one.
    std::vector<std::string> takeCalls() { return std::exchange(calls_, {}); }

    LaunchAtLoginStatus loginStatus_ = LaunchAtLoginStatus::notRegistered;
    LaunchAtLoginToggleOutcome loginOutcome_ = LaunchAtLoginToggleOutcome::ok();
    std::map<OpenAppKind, bool> installed_{
        {OpenAppKind::terminal, true}, {OpenAppKind::iterm, false}, {OpenAppKind::editor, true}};
    std::vector<std::string> running_;
    std::vector<ShuttleHotkeys::Hotkey> heldElsewhere_;
    bool shortcutsAvailable_ = true;
    // Stays empty unless a test plays a desktop that binds the shortcuts itself.
    std::optional<ShuttleHotkeys::DesktopBinding> desktopBinding_;
    std::vector<std::function<void()>> shuttleObservers_;
    testing::ScriptedAlertPresenter alerts_;
    std::vector<std::string> calls_;
    // As the last member it is destroyed first, while the fields its handlers read still exist.
    std::unique_ptr<PreferencesWindowController> controller_;
};

TEST_F(PreferencesWindowTest, TheWindowAndItsControlsAsBuilt) {
    auto& w = window();
    EXPECT_EQ(w.window()->windowTitle(), "Settings");
    EXPECT_EQ(w.window()->width(), 420);
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(w.window()->minimumSize(), w.window()->maximumSize());
    EXPECT_EQ(w.shuttleCheckbox()->text(), "Enable keyboard shuttle (Ctrl+Alt+A / S / D)");
    EXPECT_EQ(
        w.shuttleCheckbox()->toolTip(),
        "Global hotkeys for a keyboard cut-and-paste: Ctrl+Alt+A shows or hides the Shelf; Ctrl+Alt+S "
        "stages the selection in the file manager, brings the file manager forward, and shows the Shelf; "
        "then Ctrl+Alt+D moves the Shelf into the front file manager window. Staging copies the selection "
        "in the file manager, then gives the clipboard back what it held.");
    EXPECT_EQ(w.reportBugButton()->toolTip(),
              "Copy a ready bug report with your Veltrip version, Debian GNU/Linux "
              "version and setup status, then show where to send it.");
    EXPECT_EQ(w.contactSupportButton()->toolTip(),
              "Copy a ready message to support@olvane.com with your Veltrip "
              "version, then show where to send it.");
    // 220 wide, or as wide as its longest title needs in a larger font.
    EXPECT_EQ(w.shelfPositionPopup()->width(), std::max(220, w.shelfPositionPopup()->sizeHint().width()));
    ASSERT_EQ(w.shelfPositionPopup()->count(), 5);
    EXPECT_EQ(w.shelfPositionPopup()->itemText(0), "Beside the File Manager (Right)");
    EXPECT_EQ(w.shelfPositionPopup()->itemText(4), "Separate Window (Drag Anywhere)");

    // Top to bottom, every control inside the window and below the one before it.
    w.showWindow();
    // Contact Support and Close are missing from this list because the checks after the loop cover
    // them: the first shares a row with Report Bug, so it is not below it.
    const std::vector<QWidget*> order = {
        w.shelfPositionPopup(),   w.launchAtLoginCheckbox(), w.menuBarCheckbox(), w.shuttleCheckbox(),
        w.openTerminalCheckbox(), w.openEditorCheckbox(),    w.reportBugButton(), w.setupHealthButton()};
    int previousBottom = 0;
    for (QWidget* view : order) {
        // Mapped into the window's coordinates, so that controls with different parents can be
        // compared.
        const QRect frame(view->mapTo(w.window(), QPoint(0, 0)), view->size());
        // QRect::bottom() is the last row inside the rectangle. A control at 30 with a height of
        // 20 ends at 49, so the next may start at 50 but not overlap.
        EXPECT_GT(frame.top(), previousBottom);
        EXPECT_GE(frame.left(), 24);
        // QRect::right() is likewise the last column inside: a row filling the space between two
        // margins of 24 runs from 24 to 395, within the limit of 396.
        EXPECT_LE(frame.right(), 420 - 24);
        // A control narrower than its size hint would cut off its text.
        EXPECT_GE(view->width(), view->sizeHint().width());
        previousBottom = frame.bottom();
    }
    EXPECT_EQ(w.contactSupportButton()->mapTo(w.window(), QPoint(0, 0)).y(),
              w.reportBugButton()->mapTo(w.window(), QPoint(0, 0)).y());
    // Here the point one past the button's last column is mapped, so the limit of 396 is exactly
    // the margin. The height check below allows one pixel more than its margin of 22.
    EXPECT_LE(w.closeButton()->mapTo(w.window(), QPoint(w.closeButton()->width(), 0)).x(), 420 - 24);
    EXPECT_LE(w.closeButton()->mapTo(w.window(), QPoint(0, w.closeButton()->height())).y(),
              w.window()->height() - 22 + 1);
}

// What cannot work on this system has no control at all: iTerm, an editor with no Linux build, an
// updater. A stored iTerm choice is kept as it was.
TEST_F(PreferencesWindowTest, ShowsNoControlForWhatThisSystemLacks) {
    // Stored before the window is built, so the window loads with a choice it has no control for.
    // The last line of the test shows that loading and showing did not overwrite it.
    Preferences::setOpenAppUserEnabled(OpenAppKind::iterm, true);
    auto& w = window();
    w.showWindow();
    EXPECT_EQ(w.openEditorCheckbox()->text(), "Editor (VS Code, Cursor, Sublime Text, Zed)");
    for (const auto& shown : testing::shownTexts(w.window())) {
        // The search is case-sensitive, hence both spellings of "update".
        for (const char* absent : {"iTerm", "BBEdit", "update", "Update"})
            EXPECT_FALSE(shown.text.contains(QString::fromLatin1(absent)))
                << shown.where << ": " << shown.text.toStdString();
    }
    EXPECT_TRUE(Preferences::openAppUserEnabled(OpenAppKind::iterm));
}

TEST_F(PreferencesWindowTest, LoadsInstalledAndMissingToolsAndLoginStates) {
    // The editor is installed but switched off, the terminal is installed with its default choice.
    // The first should be usable and unticked, the second usable and ticked.
    Preferences::setOpenAppUserEnabled(OpenAppKind::editor, false);
    auto& w = window();
    EXPECT_TRUE(w.openTerminalCheckbox()->isEnabled());
    EXPECT_TRUE(w.openTerminalCheckbox()->isChecked());
    EXPECT_TRUE(w.openEditorCheckbox()->isEnabled());
    EXPECT_FALSE(w.openEditorCheckbox()->isChecked());
    // Not installed: greyed out and unticked, whatever the stored choice.
    installed_[OpenAppKind::terminal] = false;
    w.loadPrefs();
    EXPECT_FALSE(w.openTerminalCheckbox()->isEnabled());
    EXPECT_FALSE(w.openTerminalCheckbox()->isChecked());
    // Unticking the greyed-out box must not be stored: the user's choice has to be there again
    // once the tool is installed.
    EXPECT_TRUE(Preferences::openAppUserEnabled(OpenAppKind::terminal));

    using enum LaunchAtLoginStatus;
    // A tick stands for enabled alone. An entry that still needs approval does not start the app,
    // so it shows as off.
    for (const auto status : {enabled, notRegistered, requiresApproval, notFound, unknown}) {
        loginStatus_ = status;
        w.showWindow();
        EXPECT_EQ(w.launchAtLoginCheckbox()->isChecked(), status == enabled);
    }

    // With nothing stored, the tray icon is on and the shuttle off. Both are then reversed, so the
    // second check cannot pass on the defaults.
    EXPECT_TRUE(w.menuBarCheckbox()->isChecked());
    EXPECT_FALSE(w.shuttleCheckbox()->isChecked());
    Preferences::setShowInMenuBarEnabled(false);
    Preferences::setKeyboardShuttleEnabled(true);
    w.showWindow();
    EXPECT_FALSE(w.menuBarCheckbox()->isChecked());
    EXPECT_TRUE(w.shuttleCheckbox()->isChecked());
}

TEST_F(PreferencesWindowTest, PositionsAreChosenByTheirPlaceInTheMenu) {
    // A stored value the app does not know reads as the right side.
    Preferences::defaults().set("shelfPosition", std::string("diagonal"));
    auto& w = window();
    EXPECT_EQ(w.shelfPositionPopup()->currentText(), "Beside the File Manager (Right)");

    // The setting is changed behind the window's back, and showWindow() is what brings it into the
    // menu.
    Preferences::setShelfPosition(Position::top);
    w.showWindow();
    EXPECT_EQ(w.shelfPositionPopup()->currentText(), "Above the File Manager (Top)");
    // Titles that come to name the file manager keep the choice they stand for.
    w.setFileManagerName({"GNOME Files"});
    EXPECT_EQ(w.shelfPositionPopup()->currentText(), "Above GNOME Files (Top)");
    w.showWindow();
    // The menu's order is right, left, bottom, top, floating, so top is index 3. Giving the
    // entries new titles must neither move the selection nor store another position.
    EXPECT_EQ(w.shelfPositionPopup()->currentIndex(), 3);
    EXPECT_EQ(Preferences::shelfPosition(), Position::top);

    // Choosing stores the position and tells the Shelf, also when it did not change.
    for (const auto& [index, expected] : std::vector<std::pair<int, Position>>{
             {1, Position::left}, {4, Position::floating}, {0, Position::right}, {0, Position::right}}) {
        w.shelfPositionPopup()->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a pick by the user, so
        // the test emits it to complete the pick.
        emit w.shelfPositionPopup()->activated(index);
        EXPECT_EQ(Preferences::shelfPosition(), expected);
    }
    // Four picks give four calls. The first three also change the index, and that change and its
    // pick count once; the fourth repeats index 0, where the pick is the sole signal.
    EXPECT_EQ(takeCalls(), std::vector<std::string>(4, "shelfPosition"));
}

TEST_F(PreferencesWindowTest, SwitchesStoreTheirSettingAndTellTheApp) {
    auto& w = window();
    w.shuttleCheckbox()->click();
    EXPECT_TRUE(Preferences::keyboardShuttleEnabled());
    w.menuBarCheckbox()->click();
    EXPECT_FALSE(Preferences::showInMenuBarEnabled());
    w.openEditorCheckbox()->click();
    EXPECT_FALSE(Preferences::openAppUserEnabled(OpenAppKind::editor));
    // The editor's box has just been clicked, and the terminal's setting must not follow it.
    EXPECT_TRUE(Preferences::openAppUserEnabled(OpenAppKind::terminal));
    w.openTerminalCheckbox()->click();
    EXPECT_FALSE(Preferences::openAppUserEnabled(OpenAppKind::terminal));
    w.reportBugButton()->click();
    w.contactSupportButton()->click();
    w.setupHealthButton()->click();
    // The log is compared in the order of the clicks. "openApps" appears twice, for the editor and
    // the terminal, because that handler does not say which box changed.
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"shuttle on", "menuBar off", "openApps", "openApps",
                                        "reportBug in window", "support in window", "setupHealth"}));

    w.showWindow();
    ASSERT_TRUE(w.window()->isVisible());
    w.closeButton()->click();
    EXPECT_FALSE(w.window()->isVisible());
}

// With every tool installed, each box turns its own tool off and on, and no other.
TEST_F(PreferencesWindowTest, EachOpenInBoxStoresItsOwnTool) {
    auto& w = window();
    const std::pair<QCheckBox*, OpenAppKind> boxes[] = {{w.openTerminalCheckbox(), OpenAppKind::terminal},
                                                        {w.openEditorCheckbox(), OpenAppKind::editor}};
    for (const auto& [box, kind] : boxes) {
        SCOPED_TRACE(box->text().toStdString());
        ASSERT_TRUE(box->isEnabled());
        // Both boxes start ticked, so the first click turns one off and the second turns it on
        // again. The other tool is expected to stay on throughout.
        for (const bool on : {false, true}) {
            box->click();
            for (const auto& entry : boxes)
                EXPECT_EQ(Preferences::openAppUserEnabled(entry.second), entry.second == kind ? on : true);
        }
        EXPECT_EQ(takeCalls(), (std::vector<std::string>{"openApps", "openApps"}));
    }
}

TEST_F(PreferencesWindowTest, SwitchesActOnTheirNewStateWhoeverSetsIt) {
    namespace Accessible = testing::AccessibleControl;
    auto& w = window();
    // A screen reader toggles a switch without clicking it; code that ticks one is no click either.
    const struct {
        QCheckBox* box;
        // What a case does to its switch without a mouse click: a toggle through the accessibility
        // interface or a plain setChecked().
        std::function<void()> change;
        std::string call;
        // Tells whether the setting, or for the login item the box itself, ended up as it should.
        std::function<bool()> stored;
    } cases[] = {
        {w.shuttleCheckbox(), [&] { Accessible::act(w.shuttleCheckbox(), "Toggle"); }, "shuttle on",
         [] { return Preferences::keyboardShuttleEnabled(); }},
        {w.shuttleCheckbox(), [&] { w.shuttleCheckbox()->setChecked(false); }, "shuttle off",
         [] { return !Preferences::keyboardShuttleEnabled(); }},
        {w.menuBarCheckbox(), [&] { Accessible::act(w.menuBarCheckbox(), "Toggle"); }, "menuBar off",
         [] { return !Preferences::showInMenuBarEnabled(); }},
        {w.openEditorCheckbox(), [&] { Accessible::act(w.openEditorCheckbox(), "Toggle"); }, "openApps",
         [] { return !Preferences::openAppUserEnabled(OpenAppKind::editor); }},
        // The login item stays off: the switch is put back to that without acting a second time.
        {w.launchAtLoginCheckbox(), [&] { Accessible::act(w.launchAtLoginCheckbox(), "Toggle"); }, "login on",
         [&] { return !w.launchAtLoginCheckbox()->isChecked(); }},
    };
    // The cases build on each other in one window. "shuttle off" works because the case before it
    // ticked the box; setChecked(false) on an unticked box would emit nothing.
    for (const auto& c : cases) {
        c.change();
        // The comparison is with exactly one call, so a switch that acts twice on one change fails
        // as surely as one that does nothing.
        EXPECT_EQ(takeCalls(), std::vector<std::string>{c.call}) << c.call;
        EXPECT_TRUE(c.stored()) << c.call;
    }

    // A pop-up changed without a pick stores the position and tells the Shelf once; a pick right
    // after the change is the same choice.
    w.shelfPositionPopup()->setCurrentIndex(2);
    EXPECT_EQ(Preferences::shelfPosition(), Position::bottom);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"shelfPosition"});
    w.shelfPositionPopup()->setCurrentIndex(3);
    // The change to index 3 has already stored the position and told the Shelf, so this pick of
    // the same entry must add no second call. A later pick of an unchanged entry does count, as
    // the positions test shows.
    emit w.shelfPositionPopup()->activated(3);
    EXPECT_EQ(Preferences::shelfPosition(), Position::top);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"shelfPosition"});

    // Showing the stored settings changes none of them.
    Preferences::setKeyboardShuttleEnabled(true);
    // All three values differ from what the window shows at this point: shuttle off, top, tray
    // icon off. Loading them therefore changes the widgets, and the signals this sets off must not
    // be taken for choices.
    Preferences::setShelfPosition(Position::left);
    Preferences::setShowInMenuBarEnabled(true);
    w.showWindow();
    EXPECT_TRUE(w.shuttleCheckbox()->isChecked());
    EXPECT_EQ(w.shelfPositionPopup()->currentText(), "Beside the File Manager (Left)");
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(PreferencesWindowTest, TheClashNoteNamesTheKeysAnotherProgramHolds) {
    auto& w = window();
    w.showWindow();
    const QRect closed = w.window()->geometry();
    // Set before the click, because switching the shuttle on is what makes the window ask for the
    // held keys.
    heldElsewhere_ = {ShuttleHotkeys::drop};
    w.shuttleCheckbox()->click();
    ASSERT_FALSE(w.shuttleClashNote()->isHidden());
    EXPECT_EQ(w.shuttleClashNote()->text().toStdString(),
              *ShuttleHotkeys::heldKeysNote(true, heldElsewhere_));
    EXPECT_GT(w.window()->height(), closed.height());

    // A known clashing app is named first; with the shuttle off there is no clash at all.
    running_ = {rectangle};
    // Changing running_ tells the window nothing, so the note is asked to look again.
    w.refreshShuttleClashNote();
    EXPECT_TRUE(w.shuttleClashNote()->text().startsWith("Rectangle is also running"));
    running_ = {};
    heldElsewhere_ = {};
    w.shuttleCheckbox()->click();
    EXPECT_TRUE(w.shuttleClashNote()->isHidden());
    // The full geometry is compared, so the window has to give back the height the note took and
    // stay where it was.
    EXPECT_EQ(w.window()->geometry(), closed);
}

TEST_F(PreferencesWindowTest, LaunchAtLoginFailuresAndApprovalShowTheRealState) {
    // One click on the login switch: the status before it, what the setter returns, the status
    // afterwards, and what the user should then see.
    struct Case {
        LaunchAtLoginStatus before;
        LaunchAtLoginToggleOutcome outcome;
        LaunchAtLoginStatus after;
        // The index of the button pressed in the alert. Empty means that no alert may appear.
        std::optional<std::size_t> answer;
        std::string call, alertTitle, alertText;
        bool ticked;
    };
    const std::vector<Case> cases = {
        {LaunchAtLoginStatus::notRegistered, LaunchAtLoginToggleOutcome::failed("No autostart folder"),
         LaunchAtLoginStatus::notRegistered, 0, "login on", "Couldn’t enable Launch at Login",
         "No autostart folder", false},
        {LaunchAtLoginStatus::enabled, LaunchAtLoginToggleOutcome::failed("Read-only file system"),
         LaunchAtLoginStatus::enabled, 0, "login off", "Couldn’t disable Launch at Login",
         "Read-only file system", true},
        {LaunchAtLoginStatus::notRegistered, LaunchAtLoginToggleOutcome::requiresApproval(),
         LaunchAtLoginStatus::requiresApproval, 1, "login on", "Switch On Veltrip at Login",
         "Veltrip\u2019s autostart entry is there, but the desktop keeps it switched off. Switch Veltrip on "
         "in "
         "your desktop\u2019s startup applications.",
         false},
        {LaunchAtLoginStatus::notRegistered, LaunchAtLoginToggleOutcome::ok(), LaunchAtLoginStatus::enabled,
         std::nullopt, "login on", "", "", true},
        {LaunchAtLoginStatus::enabled, LaunchAtLoginToggleOutcome::ok(), LaunchAtLoginStatus::notRegistered,
         std::nullopt, "login off", "", "", false},
    };
    for (const auto& c : cases) {
        // One window serves all cases, and showing it again loads the status this case starts
        // from.
        loginStatus_ = c.before;
        window().showWindow();
        loginOutcome_ = c.outcome;
        // The presenter keeps the alerts of earlier cases, so the count is compared with its value
        // before the click.
        const std::size_t alertsBefore = alerts_.shown().size();
        if (c.answer)
            alerts_.willAnswer(*c.answer);
        // The status changes while the alert is open, so the tick has to come from a status read
        // after it closes. In the approval case the click ticks the box, the status becomes
        // requiresApproval, and the box ends up unticked.
        alerts_.whileOpen([this, after = c.after] { loginStatus_ = after; });
        // Without an alert the callback above would not run, so the new status is in place before
        // the click.
        if (!c.answer)
            loginStatus_ = c.after;
        window().launchAtLoginCheckbox()->click();
        EXPECT_EQ(takeCalls(), std::vector<std::string>{c.call});
        // When switching off fails, the click has already removed the tick; the status is still
        // enabled, so the tick must return.
        EXPECT_EQ(window().launchAtLoginCheckbox()->isChecked(), c.ticked) << c.call;
        if (!c.answer) {
            EXPECT_EQ(alerts_.shown().size(), alertsBefore);
            // No alert ran this callback, so it is taken back before a later one could.
            alerts_.whileOpen(nullptr);
            continue;
        }
        ASSERT_EQ(alerts_.shown().size(), alertsBefore + 1);
        EXPECT_EQ(alerts_.shown().back().messageText, c.alertTitle);
        EXPECT_EQ(alerts_.shown().back().informativeText, c.alertText);
    }
}

TEST_F(PreferencesWindowTest, TheApprovalAlertOffersTheAutostartFolder) {
    loginOutcome_ = LaunchAtLoginToggleOutcome::requiresApproval();
    // The first button opens the autostart folder after the attempt to switch on; the second
    // leaves it at the attempt.
    for (const auto& [answer, calls] : std::vector<std::pair<unsigned, std::vector<std::string>>>{
             {0u, {"login on", "loginItemsPane"}}, {1u, {"login on"}}}) {
        // A new window for each answer, so the second round does not start from what the first
        // left in the checkbox.
        controller_.reset();
        // The answer has to be ready before the click, since the alert is opened and answered
        // within it.
        alerts_.willAnswer(answer);
        window().launchAtLoginCheckbox()->click();
        const Alert& alert = alerts_.shown().back();
        EXPECT_EQ(alert.messageText, "Switch On Veltrip at Login");
        EXPECT_EQ(alert.informativeText, "Veltrip\u2019s autostart entry is there, but the desktop keeps it "
                                         "switched off. Switch Veltrip on in your desktop\u2019s startup "
                                         "applications.");
        EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Show Autostart Folder", "Later"}));
        EXPECT_EQ(alert.style, Alert::Style::informational);
        EXPECT_EQ(takeCalls(), calls);
    }
}

TEST_F(PreferencesWindowTest, TipsNameTheFileManagerAndFollowItsChanges) {
    auto& w = window();
    // Until a file manager is named, the texts use the general words "the file manager".
    EXPECT_EQ(
        w.shelfPositionPopup()->toolTip(),
        "Which side of the front file manager window the Shelf docks on. The side you pick is the side "
        "it stays on. Left and Right keep a fixed width; Top and Bottom cap their width so wide file "
        "manager windows don't stretch the rows; Separate Window frees the Shelf from the file manager - "
        "drag it anywhere and it stays put.");
    w.setFileManagerName({"Nemo"});
    EXPECT_EQ(w.launchAtLoginCheckbox()->toolTip(),
              "Start Veltrip automatically when you log in, so its Nemo menu and Shelf are always ready.");
    EXPECT_EQ(w.openTerminalCheckbox()->toolTip(), "Show “Open in Terminal” in the Nemo menu.");
    EXPECT_TRUE(w.shuttleCheckbox()->toolTip().contains("stages the selection in Nemo, brings Nemo forward"));
    EXPECT_EQ(w.menuBarCheckbox()->text(), "Show Veltrip in the system tray");
    // Every text of the window, tips and menu titles too, speaks this desktop.
    QStringList texts{w.window()->windowTitle()};
    // The search goes through all levels of children, so tips and names on nested widgets are
    // included. Labels, buttons and pop-ups add their own texts in the branches below.
    for (QWidget* view : w.window()->findChildren<QWidget*>()) {
        texts << view->toolTip() << view->accessibleName();
        if (auto* label = qobject_cast<QLabel*>(view))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(view))
            texts << button->text();
        if (auto* choice = qobject_cast<QComboBox*>(view))
            for (int index = 0; index < choice->count(); ++index)
                texts << choice->itemText(index);
    }
    // An empty result means that no word belonging to another desktop was found in the text.
    for (const QString& text : texts)
        EXPECT_EQ(testing::otherDesktopWord(text.toStdString()), std::nullopt) << text.toStdString();
    // filter() keeps the texts containing the name. The lower bound shows that the new name
    // reached many of them and not just the few checked above.
    EXPECT_GE(texts.filter("Nemo").size(), 8);
}

// A session that delivers no global shortcuts (Wayland) is said under the switch, on or off, and
// ahead of any clash.
TEST_F(PreferencesWindowTest, TheSwitchSaysWhenTheSessionTakesNoShortcuts) {
    // Set before the window is built. A clashing program runs as well, to show that the note about
    // the session takes precedence over it.
    shortcutsAvailable_ = false;
    running_ = {rectangle};
    auto& w = window();
    w.showWindow();
    // The check comes before the click: the first round sees the switch off, the second sees it
    // on, and the last click turns it off again.
    for (const bool on : {false, true}) {
        EXPECT_EQ(w.shuttleCheckbox()->isChecked(), on);
        ASSERT_FALSE(w.shuttleClashNote()->isHidden());
        EXPECT_EQ(w.shuttleClashNote()->text().toStdString(), *ShuttleHotkeys::unavailableNote(false));
        w.shuttleCheckbox()->click();
    }
    shortcutsAvailable_ = true;
    w.showWindow();
    // The program is still running, but the shuttle is off again, so nothing is left to say.
    EXPECT_TRUE(w.shuttleClashNote()->isHidden());
}

// Where the desktop binds the shortcuts (a Wayland session's portal), the note says what it made of
// them as soon as it answers, with the window open, and names the file manager it cannot see.
TEST_F(PreferencesWindowTest, TheSwitchSaysWhatTheDesktopBound) {
    using Binding = ShuttleHotkeys::DesktopBinding;
    shortcutsAvailable_ = true;
    running_ = {rectangle};
    desktopBinding_ = Binding{Binding::State::checking, {}, {}};
    auto& w = window();
    w.showWindow();
    // Exactly one observer is registered. With two, calling the first one alone would leave part
    // of the window's reaction untested.
    ASSERT_EQ(shuttleObservers_.size(), 1u);
    // A hidden note reads as an empty text, so one comparison covers both its visibility and its
    // words.
    const auto note = [&w] {
        return w.shuttleClashNote()->isHidden() ? std::string() : w.shuttleClashNote()->text().toStdString();
    };
    EXPECT_EQ(note(), ShuttleHotkeys::desktopNote(*desktopBinding_, {}));

    // The answers a desktop may give after "checking": ready without bindings, bound, and failed
    // with a reason. In the bound case two actions have keys and the drop action has none.
    const Binding answers[] = {
        {Binding::State::ready, {}, {}},
        {Binding::State::bound,
         {{ShuttleHotkeys::stage, "Meta+S"}, {ShuttleHotkeys::shelf, "Ctrl+Alt+A"}},
         {}},
        {Binding::State::failed, {}, "it did not answer within 300 s"},
    };
    for (const auto& answer : answers) {
        const QRect before = w.window()->geometry();
        desktopBinding_ = answer;
        // Plays the desktop's answer arriving. The window fetches the new binding through its
        // handler and is not shown or refreshed by the test.
        shuttleObservers_.front()();
        EXPECT_EQ(note(), ShuttleHotkeys::desktopNote(answer, {}));
        // The note may grow or shrink with each answer, but the window's top edge must stay put.
        EXPECT_EQ(w.window()->geometry().top(), before.top());
    }
    w.setFileManagerName({"GNOME Files"});
    // The last answer was the failure, and naming the file manager has to rewrite the note that is
    // already showing.
    EXPECT_EQ(note(), ShuttleHotkeys::desktopNote(answers[2], {"GNOME Files"}));
    desktopBinding_ = answers[1];
    shuttleObservers_.front()();
    EXPECT_NE(note().find("the windows of GNOME Files"), std::string::npos);

    // Gone with the window, it is told nothing more.
    controller_.reset();
    // There is nothing to compare here: the call has to return without touching the destroyed
    // window, which the observer must be able to notice by itself.
    shuttleObservers_.front()();
}

TEST_F(PreferencesWindowTest, TheClashNoteGrowsTheWindowDownwardsAndGoesAgain) {
    auto& w = window();
    w.showWindow();
    w.window()->move(200, 150);
    // Taken after the move, as the reference for the window without a note. Later checks compare
    // both size and position with it.
    const QRect closed = w.window()->geometry();
    // Measured inside the window while the note is hidden, so these two offsets show later where
    // the note belongs and whether the controls below it come back.
    const int shuttleBottom =
        w.shuttleCheckbox()->mapTo(w.window(), QPoint(0, w.shuttleCheckbox()->height())).y();
    const int openFoldersTop = w.openTerminalCheckbox()->mapTo(w.window(), QPoint(0, 0)).y();

    // A clashing app alone shows nothing while the shuttle is off.
    running_ = {"org.gnome.Nautilus", rectangle};
    w.refreshShuttleClashNote();
    EXPECT_TRUE(w.shuttleClashNote()->isHidden());
    EXPECT_EQ(w.window()->geometry(), closed);

    w.shuttleCheckbox()->click();
    ASSERT_FALSE(w.shuttleClashNote()->isHidden());
    EXPECT_TRUE(w.shuttleClashNote()->text().startsWith("Rectangle is also running"));
    const QRect open = w.window()->geometry();
    // Growing must happen at the lower edge alone: top and left stay, and the height increases.
    EXPECT_EQ(open.top(), closed.top());
    EXPECT_EQ(open.left(), closed.left());
    EXPECT_GT(open.height(), closed.height());
    // The layout places the note when events are processed. Its position would not be settled
    // before that.
    QApplication::processEvents();
    const QPoint noteAt = w.shuttleClashNote()->mapTo(w.window(), QPoint(0, 0));
    EXPECT_EQ(noteAt.y(), shuttleBottom + 4);
    const QRect text = w.shuttleClashNote()->contentsRect();
    // The note's text starts 20 to the right of the checkbox's left edge. contentsRect() leaves
    // out the label's margins, so it is the text that is measured.
    EXPECT_EQ(noteAt.x() + text.left(), w.shuttleCheckbox()->mapTo(w.window(), QPoint(0, 0)).x() + 20);
    // The window's 420 less two margins of 24 and the indent of 20 leave 352.
    EXPECT_EQ(text.width(), 352);

    // The same note again changes nothing.
    running_ = {rectangle};
    // The other program has left the list, but the clashing one remains, so the note's text is the
    // same and the window must not grow a second time.
    w.refreshShuttleClashNote();
    EXPECT_EQ(w.window()->geometry(), open);

    // The clashing app quits: the note goes and the window shrinks back, top edge kept.
    running_ = {};
    w.refreshShuttleClashNote();
    EXPECT_TRUE(w.shuttleClashNote()->isHidden());
    // Both size and position are back, so showing and hiding the note leaves no height behind.
    EXPECT_EQ(w.window()->geometry(), closed);
    QApplication::processEvents();
    // After the layout has run again, the controls below the note are back at the offset measured
    // at the start.
    EXPECT_EQ(w.openTerminalCheckbox()->mapTo(w.window(), QPoint(0, 0)).y(), openFoldersTop);
}

} // namespace
} // namespace veltrip
