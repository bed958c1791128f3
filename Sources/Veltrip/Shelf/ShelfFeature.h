#pragma once

#include "Veltrip/Shelf/ShelfController.h"
#include "Veltrip/Shelf/ShelfWindowController.h"
#include "Veltrip/Shuttle/KeyboardShuttle.h"

#include "VeltripCore/Channel/VTCommand.h"

#include <memory>

namespace veltrip {

class AppDelegate;

// The Shelf: its panel and model, its saved sets, and the keyboard shuttle.
class ShelfFeature {
public:
    explicit ShelfFeature(AppDelegate& app);

    void handleShowShelf(const VTCommand& command);
    // Stages the command's paths on the Shelf and asks for the Shelf to be shown.
    void handleAddToShelf(const VTCommand& command);
    // The menu action.
    void showShelf();
    bool isShelfVisible() const;
    void hideShelf();

    // At launch: the Shelf's transfers go through the current-folder jobs' checks.
    void installShelfCallbacks();
    // At launch and from Settings: the shuttle's shortcuts on or off.
    void setKeyboardShuttleEnabled(bool enabled);
    // Settings stored a new Shelf position: the Shelf's controller moves there, once it is installed.
    void applyPositionPreference();
    // Made on first use.
    KeyboardShuttle& keyboardShuttle();

    ShelfWindowController& shelfWindowController() { return shelfWindowController_; }
    // The Shelf installs its controller here; none until then.
    void setShelfController(std::shared_ptr<ShelfController> controller);
    ShelfController* shelfController() const { return controller_.get(); }

private:
    AppDelegate& app_;
    ShelfWindowController shelfWindowController_;
    std::shared_ptr<ShelfController> controller_;
    std::unique_ptr<KeyboardShuttle> keyboardShuttle_;
};

} // namespace veltrip
