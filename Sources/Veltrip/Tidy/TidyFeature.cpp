#include "Veltrip/Tidy/TidyFeature.h"

#include "Veltrip/AppDelegate.h"

namespace veltrip {

// Not part of this build yet: each verb logs the unhandled-verb line.

void TidyFeature::handleTidyFolder(const VTCommand& command) {
    AppDelegate::logUnhandledVerb(command.verb);
}

} // namespace veltrip
