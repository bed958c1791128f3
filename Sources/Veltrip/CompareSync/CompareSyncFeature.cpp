#include "Veltrip/CompareSync/CompareSyncFeature.h"

#include "Veltrip/AppDelegate.h"

namespace veltrip {

// Not part of this build yet: each verb logs the unhandled-verb line.

void CompareSyncFeature::handleCompareSync(const VTCommand& command) {
    AppDelegate::logUnhandledVerb(command.verb);
}

} // namespace veltrip
