#include "Veltrip/Archives/ArchivesFeature.h"

#include "Veltrip/AppDelegate.h"

namespace veltrip {

// Not part of this build yet: each verb logs the unhandled-verb line.

void ArchivesFeature::handleArchiveCompress(const VTCommand& command) {
    AppDelegate::logUnhandledVerb(command.verb);
}

void ArchivesFeature::handleArchiveExtract(const VTCommand& command) {
    AppDelegate::logUnhandledVerb(command.verb);
}

} // namespace veltrip
