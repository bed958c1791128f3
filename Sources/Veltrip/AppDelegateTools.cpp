/*
 * Answers the image, rename, select, compare, scan, tidy, tag and archive commands by logging
 * their verb as unhandled; no paths are read and no job is started.
 */
#include "Veltrip/AppDelegate.h"

namespace veltrip {

// The tool windows and their executors are not part of this build yet.

void AppDelegate::handleCopyImage(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::handleImageTools(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::handleBatchRename(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::handleSingleFileRename(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::handleSmartSelect(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::handleCompareSync(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::handleDuplicateScan(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::handleTidyFolder(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::handleEditTags(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

// ArchivesFeature has handlers with the same names as this one and the next, and those do plan and
// schedule work. A command that arrives here instead ends with the log line.
void AppDelegate::handleArchiveCompress(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::handleArchiveExtract(const VTCommand& command) {
    logUnhandledVerb(command.verb);
}

} // namespace veltrip
