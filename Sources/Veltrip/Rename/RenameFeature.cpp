#include "Veltrip/Rename/RenameFeature.h"

#include "Veltrip/AppDelegate.h"

namespace veltrip {

// Not part of this build yet: each verb logs the unhandled-verb line.

void RenameFeature::handleBatchRename(const VTCommand& command) {
    AppDelegate::logUnhandledVerb(command.verb);
}

void RenameFeature::handleSingleFileRename(const VTCommand& command) {
    AppDelegate::logUnhandledVerb(command.verb);
}

} // namespace veltrip
