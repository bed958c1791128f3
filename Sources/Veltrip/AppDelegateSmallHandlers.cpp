#include "Veltrip/AppDelegate.h"

namespace veltrip {

// The small command handlers and the open-in tools are not part of this build yet.

void AppDelegate::handleOpenHere(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::handleAddDestinationFavorite(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::handleReopenWorkspace(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::handleCopyReference(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::handleCopyCdCommand(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

// Without the open-in tools there is nothing to publish: the menu program reads no availability
// and so offers none.
void AppDelegate::refreshOpenAppAvailability() {}

} // namespace veltrip
