#pragma once

#include "VeltripCore/Destinations/OpenAppKind.h"
#include "VeltripCore/Foundation/FileManagerName.h"
#include "VeltripCore/SetupHealth/LaunchAtLoginStatus.h"
#include "VeltripCore/SetupHealth/LaunchAtLoginToggleOutcome.h"
#include "VeltripCore/Shelf/ShelfDockGeometry.h"
#include "VeltripCore/Shuttle/ShuttleHotkeys.h"
#include "VeltripPlatform/AlertPresenter.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

namespace veltrip {

class PanelWindow;

// The Settings window: where the Shelf docks, the general switches (launch at login, the tray
// icon, the keyboard shuttle with its clash note), which open-in tools the file manager's menu
// offers (iTerm has no build here, and new versions come from the package manager, so neither has
// a control), and the support buttons. Settings kept in the shared defaults it
// reads and writes through Preferences; everything else goes through its handlers. Made once and
// kept; closing only hides it, and every show reloads the controls.
class PreferencesWindowController : public QObject {
    Q_OBJECT

public:
    struct Handlers {
        std::function<void()> onShowSetupHealth = [] {};
        // After the new position is stored, also when it did not change.
        std::function<void()> onShelfPositionChanged = [] {};
        std::function<void(bool enabled)> onKeyboardShuttleChanged = [](bool) {};
        std::function<LaunchAtLoginStatus()> launchAtLoginStateProvider = [] {
            return LaunchAtLoginStatus::notRegistered;
        };
        // Switches the login item on or off.
        std::function<LaunchAtLoginToggleOutcome(bool enabled)> setLaunchAtLogin = [](bool) {
            return LaunchAtLoginToggleOutcome::ok();
        };
        // Whether the Shelf floats on its own in this session, unable to follow the file manager's
        // windows; the position menu then shows that and offers nothing else.
        std::function<bool()> shelfFloats = [] { return false; };
        std::function<bool(OpenAppKind)> openAppInstalledProvider = [](OpenAppKind) { return false; };
        // After a tool's switch is stored: republishes what the menu program offers.
        std::function<void()> onOpenAppOverridesChanged = [] {};
        std::function<void(bool shown)> onShowInMenuBarChanged = [](bool) {};
        // The identifiers of the running applications, for the shuttle's clash note.
        std::function<std::vector<std::string>()> runningApplications = [] {
            return std::vector<std::string>();
        };
        // The shuttle's shortcuts whose keys another program holds, for the same note.
        std::function<std::vector<ShuttleHotkeys::Hotkey>()> shuttleKeysHeldElsewhere = [] {
            return std::vector<ShuttleHotkeys::Hotkey>();
        };
        // Whether the session delivers the shuttle's shortcuts at all; the switch says so when not.
        std::function<bool()> shuttleShortcutsAvailable = [] { return true; };
        // Where the desktop binds the shortcuts itself, what it made of them; the switch says so.
        std::function<std::optional<ShuttleHotkeys::DesktopBinding>()> shuttleDesktopBinding = [] {
            return std::optional<ShuttleHotkeys::DesktopBinding>();
        };
        // Registers what to run whenever what the two above answer changes.
        std::function<void(std::function<void()> changed)> observeShuttle = [](std::function<void()>) {};
        // The support prompts, attached to the Settings window.
        std::function<void(QWidget* window)> onReportBug = [](QWidget*) {};
        std::function<void(QWidget* window)> onContactSupport = [](QWidget*) {};
        // Shows the folder that holds the autostart entry.
        std::function<void()> openLoginItemsSettings = [] {};
    };

    // `systemName` is what the bug report calls the running system.
    PreferencesWindowController(Handlers handlers, AlertPresenter& alerts, std::string systemName);
    ~PreferencesWindowController() override;

    // What the position menu and the tool tips call the file manager; "the file manager" until told.
    void setFileManagerName(const FileManagerName& fileManager);
    // Reloads the controls, then shows the window in front.
    void showWindow();
    // Puts the stored settings and the providers' answers into the controls.
    void loadPrefs();

    // The controls' actions, as a click on them runs them.
    void shelfPositionChanged();
    void launchAtLoginToggled();
    void menuBarToggled();
    void shuttleToggled();
    void openAppToggled(QCheckBox* sender);
    void reportBugClicked();
    void contactSupportClicked();
    void setupHealthClicked();
    void closePanel();
    // Shows, changes or hides the note under the shuttle switch (what the desktop made of the
    // shortcuts where it binds them, or shortcuts this session does not deliver, whether the switch
    // is on or not; else a clash while it is on); the window grows or shrinks downwards, keeping
    // its top edge.
    void refreshShuttleClashNote();

    // What the window shows, for its owner and tests.
    PanelWindow* window() const { return window_; }
    QComboBox* shelfPositionPopup() const { return shelfPositionPopup_; }
    QCheckBox* shuttleCheckbox() const { return shuttleCheckbox_; }
    QCheckBox* launchAtLoginCheckbox() const { return launchAtLoginCheckbox_; }
    QCheckBox* menuBarCheckbox() const { return menuBarCheckbox_; }
    QCheckBox* openTerminalCheckbox() const { return openTerminalCheckbox_; }
    QCheckBox* openEditorCheckbox() const { return openEditorCheckbox_; }
    QLabel* shuttleClashNote() const { return shuttleClashNote_; }
    QPushButton* reportBugButton() const { return reportBugButton_; }
    QPushButton* contactSupportButton() const { return contactSupportButton_; }
    QPushButton* setupHealthButton() const { return setupHealthButton_; }
    QPushButton* closeButton() const { return closeButton_; }

private:
    void buildContent();
    // The texts that name the file manager.
    void applyFileManagerTexts();
    // The content's height at its fixed width.
    int stackHeight() const;
    QCheckBox* makeCheckbox(const std::string& title, const QString& toolTip,
                            void (PreferencesWindowController::*action)());
    QPushButton* makeButton(const QString& title, const QString& toolTip,
                            void (PreferencesWindowController::*action)());
    void presentLoginItemsApprovalNeeded();
    void presentToggleError(const std::string& title, const std::string& detail);

    Handlers handlers_;
    AlertPresenter& alerts_;
    std::string systemName_;
    FileManagerName fileManager_;
    bool shelfFloats_ = false;

    QPointer<PanelWindow> window_;
    QComboBox* shelfPositionPopup_ = nullptr;
    QCheckBox* shuttleCheckbox_ = nullptr;
    QCheckBox* launchAtLoginCheckbox_ = nullptr;
    QCheckBox* menuBarCheckbox_ = nullptr;
    QCheckBox* openTerminalCheckbox_ = nullptr;
    QCheckBox* openEditorCheckbox_ = nullptr;
    QLabel* openInCaption_ = nullptr;
    QLabel* shuttleClashNote_ = nullptr;
    QPushButton* reportBugButton_ = nullptr;
    QPushButton* contactSupportButton_ = nullptr;
    QPushButton* setupHealthButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QVBoxLayout* contentStack_ = nullptr;
    // The space after the shuttle switch (20, or 4 while the note shows) and after the note (20
    // while it shows, else none).
    QSpacerItem* spaceAfterShuttle_ = nullptr;
    QSpacerItem* spaceAfterNote_ = nullptr;
};

} // namespace veltrip
