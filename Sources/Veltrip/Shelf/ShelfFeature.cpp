/*
 * Connects commands and menu actions to the Shelf's window controller, and the window's requests
 * back to the app's other features. Paths to stage go through the model first and the window is
 * shown afterwards. The keyboard shuttle is created lazily by keyboardShuttle(), which the shuttle
 * methods share, except for the const query, which must not create it.
 */
#include "Veltrip/Shelf/ShelfFeature.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/CurrentFolder/CurrentFolderFeature.h"
#include "Veltrip/Images/ImagesFeature.h"
#include "Veltrip/SetupHealth/SetupHealthFeature.h"

#include "VeltripCore/Channel/VTLog.h"

#include <fmt/format.h>

namespace veltrip {

ShelfFeature::ShelfFeature(AppDelegate& app) : app_(app), shelfWindowController_(app.services()) {}

void ShelfFeature::handleShowShelf(const VTCommand& command) {
    shelfWindowController_.showShelf(command.targetPath, true);
}

void ShelfFeature::handleAddToShelf(const VTCommand& command) {
    // Normalising first lets a command whose paths all drop out end here, without bringing up the
    // window.
    const auto paths = Shelf::normalize(command.paths);
    if (paths.empty()) {
        VTLog::write("shelf: no paths, ignored");
        return;
    }
    shelfWindowController_.model().add(paths);
    shelfWindowController_.showShelf(std::nullopt, true);
    // The number is that of the normalised paths handed over, so paths the Shelf already held are
    // counted too.
    VTLog::write(fmt::format("shelf: added/requested {} path(s)", paths.size()));
}

void ShelfFeature::showShelf() {
    shelfWindowController_.showShelf(std::nullopt, true);
}

bool ShelfFeature::isShelfVisible() {
    return shelfWindowController_.panel().isVisible();
}

void ShelfFeature::hideShelf() {
    shelfWindowController_.closeShelf();
}

void ShelfFeature::installShelfCallbacks() {
    // The callbacks hold only a weak reference, so one that fires after the app object is gone
    // does nothing and none of them keeps it alive.
    const auto weak = app_.lifetime();
    shelfWindowController_.onShelfHere = [weak](FileOpKind kind, const std::string& destination,
                                                const std::vector<std::string>& paths) {
        // The argument order changes here: the callback receives the destination before the paths,
        // while moveOrCopyHere takes the paths first.
        if (auto self = weak.lock())
            self->currentFolder().moveOrCopyHere(kind, paths, destination);
    };
    shelfWindowController_.onImageTools = [weak](const std::vector<std::string>& paths) {
        if (auto self = weak.lock())
            self->images().openFromShelf(paths);
    };
    shelfWindowController_.onGatherIntoNewFolder = [weak](const std::string& parent,
                                                          const std::string& requestedName,
                                                          const std::vector<std::string>& sources) {
        if (auto self = weak.lock())
            self->currentFolder().handleGatherIntoNewFolder(parent, requestedName, sources);
    };
    shelfWindowController_.onOpenSettings = [weak](SetupHealthSettingsPane pane) {
        if (auto self = weak.lock())
            self->setupHealth().openSettingsFromHint(pane);
    };
    // Comes after the callbacks are assigned, so the panel is installed with its handlers already
    // in place.
    shelfWindowController_.installPanel();
}

void ShelfFeature::setKeyboardShuttleEnabled(bool enabled) {
    // Passing false creates the shuttle as well, since the accessor builds it before the setting
    // is applied.
    keyboardShuttle().shuttleHotkeyManager().setEnabled(enabled);
}

std::vector<ShuttleHotkeys::Hotkey> ShelfFeature::shuttleKeysHeldElsewhere() const {
    // With no shuttle there is no hotkey manager to ask, and this const method answers with an
    // empty list instead of making one.
    if (!keyboardShuttle_)
        return {};
    return keyboardShuttle_->shuttleHotkeyManager().heldElsewhere();
}

bool ShelfFeature::shuttleShortcutsAvailable() {
    return keyboardShuttle().shuttleHotkeyManager().shortcutsAvailable();
}

std::optional<ShuttleHotkeys::DesktopBinding> ShelfFeature::shuttleDesktopBinding() {
    return keyboardShuttle().shuttleHotkeyManager().desktopBinding();
}

void ShelfFeature::observeShuttle(std::function<void()> changed) {
    keyboardShuttle().shuttleHotkeyManager().observeChanges(std::move(changed));
}

KeyboardShuttle& ShelfFeature::keyboardShuttle() {
    if (!keyboardShuttle_)
        keyboardShuttle_ = std::make_unique<KeyboardShuttle>(app_);
    return *keyboardShuttle_;
}

void ShelfFeature::applyPositionPreference() {
    shelfWindowController_.applyPositionPreference();
}

} // namespace veltrip
