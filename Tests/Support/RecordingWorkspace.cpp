/*
 * Appends each request to a list and answers links from two settings the test may change between
 * calls.
 */
#include "RecordingWorkspace.h"

namespace veltrip::testing {

void RecordingWorkspace::activateFileViewerSelecting(const std::vector<std::string>& paths) {
    reveals_.push_back(paths);
}

void RecordingWorkspace::open(const std::string& path) {
    opens_.push_back(path);
}

// The URL plays no part: any link gets the same handler name.
std::optional<std::string> RecordingWorkspace::applicationNameToOpenURL(const std::string&) {
    return linkHandlerName;
}

bool RecordingWorkspace::openURL(const std::string& url) {
    openedURLs_.push_back(url);
    return !refuseLinks;
}

} // namespace veltrip::testing
