#pragma once

#include "VeltripPlatform/Workspace.h"

namespace veltrip::bench {

// Nothing a benchmark times reveals or opens an item or a link.
class NoWorkspace final : public Workspace {
public:
    void activateFileViewerSelecting(const std::vector<std::string>&) override {}
    void open(const std::string&) override {}
    std::optional<std::string> applicationNameToOpenURL(const std::string&) override { return std::nullopt; }
    bool openURL(const std::string&) override { return false; }
};

} // namespace veltrip::bench
