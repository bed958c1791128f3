#include "Veltrip/AppDelegate.h"

#include "VeltripCore/Foundation/Uuid.h"

namespace veltrip {

// The Shelf and the keyboard shuttle are not part of this build yet: their verbs are logged as
// unhandled and launch registers no hot keys. The Shelf's transfer callbacks are installed already,
// so the Shelf only has to call them.

void AppDelegate::handleShowShelf(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::handleAddToShelf(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::installShelfCallbacks() {
    std::weak_ptr<AppDelegate> weak = lifetime_;
    shelfWindowController_.onShelfHere = [weak](FileOpKind kind, const std::string& destination,
                                                const std::vector<std::string>& paths) {
        auto self = weak.lock();
        if (!self)
            return;
        const auto verb = kind == FileOpKind::copy ? VTCommand::Verb::copyToCurrentFolder
                                                   : VTCommand::Verb::moveToCurrentFolder;
        self->handleCurrentFinderFolderFileOp(VTCommand(verb, paths, destination, std::nullopt, std::nullopt,
                                                        std::nullopt, std::nullopt, Uuid::make(),
                                                        Date::now()),
                                              kind);
    };
    shelfWindowController_.onGatherIntoNewFolder = [weak](const std::string& parent,
                                                          const std::string& requestedName,
                                                          const std::vector<std::string>& sources) {
        if (auto self = weak.lock())
            self->handleGatherIntoNewFolder(parent, requestedName, sources);
    };
}

void AppDelegate::setKeyboardShuttleEnabled(bool) {}

} // namespace veltrip
