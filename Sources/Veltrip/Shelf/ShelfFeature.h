#pragma once

#include "Veltrip/Shelf/ShelfWindowController.h"
#include "Veltrip/Shuttle/KeyboardShuttle.h"

#include "VeltripCore/Channel/VTCommand.h"

#include <memory>
#include <vector>

namespace veltrip {

class AppDelegate;

// The Shelf: its panel and model, its saved sets, and the keyboard shuttle.
class ShelfFeature {
public:
    explicit ShelfFeature(AppDelegate& app);

    // Shows the Shelf toward the command's folder, when it names one.
    void handleShowShelf(const VTCommand& command);
    // Stages the command's paths on the Shelf and shows it.
    void handleAddToShelf(const VTCommand& command);
    // The menu action.
    void showShelf();
    bool isShelfVisible();
    void hideShelf();

    // At launch: the Shelf's transfers go through the current-folder jobs' checks.
    void installShelfCallbacks();
    // At launch and from Settings: the shuttle's shortcuts on or off.
    void setKeyboardShuttleEnabled(bool enabled);
    // The shuttle's shortcuts another program holds; none before the shuttle was first enabled.
    std::vector<ShuttleHotkeys::Hotkey> shuttleKeysHeldElsewhere() const;
    // Whether this session delivers the shuttle's shortcuts at all.
    bool shuttleShortcutsAvailable();
    // Where the desktop binds the shuttle's shortcuts itself: what it made of them.
    std::optional<ShuttleHotkeys::DesktopBinding> shuttleDesktopBinding();
    // Runs `changed` whenever that changes.
    void observeShuttle(std::function<void()> changed);
    // Settings stored a new Shelf position: the Shelf moves there.
    void applyPositionPreference();
    // Made on first use.
    KeyboardShuttle& keyboardShuttle();

    ShelfWindowController& shelfWindowController() { return shelfWindowController_; }

private:
    AppDelegate& app_;
    ShelfWindowController shelfWindowController_;
    std::unique_ptr<KeyboardShuttle> keyboardShuttle_;
};

} // namespace veltrip
