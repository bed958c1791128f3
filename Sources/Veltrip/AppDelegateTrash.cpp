#include "Veltrip/AppDelegate.h"

namespace veltrip {

// Trash, immediate deletion and copying to the Desktop are not part of this build yet.

void AppDelegate::handleMoveToTrash(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::handleDeleteImmediately(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::handleCopyToDesktop(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

} // namespace veltrip
