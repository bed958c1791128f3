/*
 * Appends requests to two vectors in call order, so a test can compare whole sequences.
 */
#include "Fakes/RecordingWorkspace.h"

namespace veltrip::testing {

void RecordingWorkspace::activateFileViewerSelecting(const std::vector<std::string>& paths) {
    reveals_.push_back(paths);
}

void RecordingWorkspace::open(const std::string& path) {
    opens_.push_back(path);
}

} // namespace veltrip::testing
