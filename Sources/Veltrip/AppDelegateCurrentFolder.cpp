#include "Veltrip/AppDelegate.h"

namespace veltrip {

// Moving and copying into the file manager's current folder, and gathering, are not part of this
// build yet.

void AppDelegate::handleCurrentFinderFolderFileOp(const VTCommand& command, FileOpKind) {
    logUnhandledVerb(command.verb);
}

void AppDelegate::handleGatherIntoNewFolder(const std::string&, const std::string&,
                                            const std::vector<std::string>&) {}

} // namespace veltrip
