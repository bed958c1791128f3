#include "Veltrip/AppDelegate.h"

namespace veltrip {

// Moving and copying to a destination is not part of this build yet.

void AppDelegate::handleFileOp(const VTCommand& command, FileOpKind) {
    logUnhandledVerb(command.verb);
}

} // namespace veltrip
