#include "Fakes/RecordingWorkspace.h"

namespace veltrip::testing {

void RecordingWorkspace::activateFileViewerSelecting(const std::vector<std::string>& paths) {
    reveals_.push_back(paths);
}

} // namespace veltrip::testing
