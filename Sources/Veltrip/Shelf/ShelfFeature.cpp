#include "Veltrip/Shelf/ShelfFeature.h"

#include "Veltrip/AppDelegate.h"
#include "Veltrip/CurrentFolder/CurrentFolderFeature.h"
#include "Veltrip/Images/ImagesFeature.h"

#include "VeltripCore/Channel/VTLog.h"

#include <fmt/format.h>

namespace veltrip {

// The Shelf's panel and the keyboard shuttle are not part of this build yet: showing the Shelf is
// logged as unhandled and launch registers no hot keys. The model keeps what is staged, and the
// Shelf's transfer callbacks are installed already, so the panel only has to call them.

ShelfFeature::ShelfFeature(AppDelegate& app) : app_(app), shelfWindowController_(app.services()) {}

void ShelfFeature::handleShowShelf(const VTCommand& command) {
    AppDelegate::logUnhandledVerb(command.verb);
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
}

void ShelfFeature::setKeyboardShuttleEnabled(bool) {}

void ShelfFeature::applyPositionPreference() {
    if (controller_)
        controller_->applyPositionPreference();
}

void ShelfFeature::setShelfController(std::shared_ptr<ShelfController> controller) {
    controller_ = std::move(controller);
}

} // namespace veltrip
