#include "Veltrip/AppDelegate.h"

namespace veltrip {

// The Shelf and the keyboard shuttle are not part of this build yet: their verbs are logged as
// unhandled, and launch has no callbacks to install and no hot keys to register.

void AppDelegate::handleShowShelf(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::handleAddToShelf(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::installShelfCallbacks() {}

void AppDelegate::setKeyboardShuttleEnabled(bool) {}

} // namespace veltrip
