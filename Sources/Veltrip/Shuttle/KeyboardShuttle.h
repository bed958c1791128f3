#pragma once

#include "Veltrip/Shuttle/ShuttleHotkeyManager.h"

#include "VeltripCore/Destinations/CurrentFinderFolder.h"
#include "VeltripCore/Foundation/FileManagerName.h"
#include "VeltripCore/SetupHealth/AutomationPermissionStatus.h"
#include "VeltripCore/Shuttle/ShuttleHotkeys.h"
#include "VeltripDesktop/FinderSelectionReader.h"
#include "VeltripDesktop/GlobalHotkeys.h"
#include "VeltripPlatform/SerialQueue.h"

#include <functional>
#include <memory>
#include <optional>

namespace veltrip {

class AppDelegate;

// The keyboard shuttle's three actions: stage the file manager's selection on the Shelf, drop the
// Shelf's items into the file manager's front folder, show or hide the Shelf. Every outcome is a
// short notice or the Shelf itself. Main thread only.
class KeyboardShuttle {
public:
    // What the shuttle reads and drives besides the app delegate.
    struct Services {
        GlobalHotkeys& hotkeys;
        FinderSelectionReader& selection;
        // May block until the user answers: asking runs off the main thread. Without it staging
        // reads the selection at once.
        std::function<AutomationPermissionStatus(bool askUserIfNeeded)> finderAutomationStatus;
        // The file manager is in front, or this app is. Without it the drop always reads the folder.
        std::function<bool()> isFinderContextActive;
        // Once, on the main thread.
        std::function<void(std::function<void(CurrentFinderFolder)>)> readCurrentFolder;
        // Without them the Shelf key only ever shows the Shelf.
        std::function<bool()> isShelfVisible;
        std::function<void()> hideShelf;
        // Where the user can let the app drive the file manager.
        std::function<void()> openAutomationSettings;
    };

    // On the desktop's own shortcuts, clipboard and file manager.
    explicit KeyboardShuttle(AppDelegate& app);
    KeyboardShuttle(AppDelegate& app, Services services);
    ~KeyboardShuttle();
    KeyboardShuttle(const KeyboardShuttle&) = delete;
    KeyboardShuttle& operator=(const KeyboardShuttle&) = delete;

    // Made on first use; registers nothing until enabled.
    ShuttleHotkeyManager& shuttleHotkeyManager();

    // `afterAsking` only when run again once the automation question has been answered.
    void stageFinderSelectionToShelf(bool afterAsking);
    void dropShelfIntoFrontFinderFolder();
    void toggleShelfFromKeyboard();
    void showFinderAutomationBlocked(int code, const ShuttleHotkeys::Hotkey& retryKey);

    bool askingFinderAutomation() const { return askingFinderAutomation_; }

private:
    struct Desktop;

    void finderSelection(std::function<void(FinderSelectionResult)> completion);
    void stageSelection(const FinderSelectionResult& result);
    void dropInto(const CurrentFinderFolder& folder);
    void showNotice(const std::string& symbol, bool warning, const std::string& title,
                    const std::string& detail);
    // Where the session hides the file manager's windows (Wayland), staging and dropping have
    // nothing to work on: says so for `key`, with what still works, and answers true.
    bool saidOutOfReach(const ShuttleHotkeys::Hotkey& key);
    // What the notices call the file manager.
    FileManagerName fileManager() const;

    AppDelegate& app_;
    std::unique_ptr<Desktop> desktop_;
    Services services_;
    std::unique_ptr<ShuttleHotkeyManager> shuttleHotkeyManager_;
    // Set while staging's automation question is open or a drop's folder read runs.
    bool askingFinderAutomation_ = false;
    // Answers that come back after the shuttle is gone are dropped.
    std::shared_ptr<KeyboardShuttle*> lifetime_;
    // Last, so it is stopped first: the automation question blocks until answered.
    SerialQueue askQueue_{"com.olvane.veltrip.shuttle.automation"};
};

} // namespace veltrip
