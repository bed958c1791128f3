#include "Veltrip/Tags/TagsFeature.h"

#include "Veltrip/AppDelegate.h"

namespace veltrip {

// Not part of this build yet: each verb logs the unhandled-verb line.

void TagsFeature::handleEditTags(const VTCommand& command) {
    AppDelegate::logUnhandledVerb(command.verb);
}

} // namespace veltrip
