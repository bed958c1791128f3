#pragma once

#include "VeltripPlatform/Workspace.h"

#include <string>
#include <vector>

namespace veltrip::testing {

// Keeps every reveal it is asked for instead of opening a file manager.
class RecordingWorkspace final : public Workspace {
public:
    void activateFileViewerSelecting(const std::vector<std::string>& paths) override;

    const std::vector<std::vector<std::string>>& reveals() const { return reveals_; }

private:
    std::vector<std::vector<std::string>> reveals_;
};

} // namespace veltrip::testing
