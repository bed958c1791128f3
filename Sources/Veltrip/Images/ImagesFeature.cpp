#include "Veltrip/Images/ImagesFeature.h"

#include "Veltrip/AppDelegate.h"

namespace veltrip {

// Not part of this build yet: each verb logs the unhandled-verb line.

void ImagesFeature::handleCopyImage(const VTCommand& command) {
    AppDelegate::logUnhandledVerb(command.verb);
}

void ImagesFeature::handleImageTools(const VTCommand& command) {
    AppDelegate::logUnhandledVerb(command.verb);
}

} // namespace veltrip
