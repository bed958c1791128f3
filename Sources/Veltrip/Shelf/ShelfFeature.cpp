#include "Veltrip/Shelf/ShelfFeature.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/CurrentFolder/CurrentFolderFeature.h"
#include "Veltrip/Images/ImagesFeature.h"
#include "Veltrip/Shelf/ShelfCardWindow.h"

#include "VeltripCore/Channel/VTLog.h"

#include <fmt/format.h>

namespace veltrip {

// Until the docked panel comes, the Shelf card shows in a window of its own.

ShelfFeature::ShelfFeature(AppDelegate& app) : app_(app), shelfWindowController_(app.services()) {}

void ShelfFeature::handleShowShelf(const VTCommand& command) {
    if (!controller_) {
        AppDelegate::logUnhandledVerb(command.verb);
        return;
    }
    // The folder the menu was opened on is where the Shelf should dock.
    controller_->showShelf(command.targetPath, true);
}

void ShelfFeature::handleAddToShelf(const VTCommand& command) {
    const auto paths = Shelf::normalize(command.paths);
    if (paths.empty()) {
        VTLog::write("shelf: no paths, ignored");
        return;
    }
    shelfWindowController_.model().add(paths);
    if (controller_)
        controller_->showShelf(std::nullopt, true);
    VTLog::write(fmt::format("shelf: added/requested {} path(s)", paths.size()));
}

void ShelfFeature::showShelf() {
    if (controller_)
        controller_->showShelf(std::nullopt, true);
}

bool ShelfFeature::isShelfVisible() const {
    return controller_ && controller_->isShelfVisible();
}

void ShelfFeature::hideShelf() {
    if (controller_)
        controller_->hideShelf();
}

void ShelfFeature::installShelfCallbacks() {
    const auto weak = app_.lifetime();
    shelfWindowController_.onShelfHere = [weak](FileOpKind kind, const std::string& destination,
                                                const std::vector<std::string>& paths) {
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
    if (!controller_) {
        AppServices& services = app_.services();
        controller_ = std::make_shared<ShelfCardWindow>(
            shelfWindowController_.model(),
            ShelfView::Services{
                services.mainQueue, services.scheduler, services.alerts, services.workspace, {}, {}});
    }
}

void ShelfFeature::setKeyboardShuttleEnabled(bool enabled) {
    keyboardShuttle().shuttleHotkeyManager().setEnabled(enabled);
}

KeyboardShuttle& ShelfFeature::keyboardShuttle() {
    if (!keyboardShuttle_)
        keyboardShuttle_ = std::make_unique<KeyboardShuttle>(app_);
    return *keyboardShuttle_;
}

void ShelfFeature::applyPositionPreference() {
    if (controller_)
        controller_->applyPositionPreference();
}

void ShelfFeature::setShelfController(std::shared_ptr<ShelfController> controller) {
    controller_ = std::move(controller);
}

} // namespace veltrip
