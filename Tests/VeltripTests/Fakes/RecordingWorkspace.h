#pragma once

#include "VeltripPlatform/Workspace.h"

#include <string>
#include <vector>

namespace veltrip::testing {

// Keeps every reveal and open it is asked for instead of opening a file manager.
class RecordingWorkspace final : public Workspace {
public:
    void activateFileViewerSelecting(const std::vector<std::string>& paths) override;
    void open(const std::string& path) override;

    const std::vector<std::vector<std::string>>& reveals() const { return reveals_; }
    const std::vector<std::string>& opens() const { return opens_; }

private:
    std::vector<std::vector<std::string>> reveals_;
    std::vector<std::string> opens_;
};

} // namespace veltrip::testing
