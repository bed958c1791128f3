#pragma once

#include "VeltripPlatform/Workspace.h"

#include <optional>
#include <string>
#include <vector>

namespace veltrip::testing {

// Keeps every reveal, open and link it is asked for instead of opening a file manager or an app.
class RecordingWorkspace final : public Workspace {
public:
    void activateFileViewerSelecting(const std::vector<std::string>& paths) override;
    void open(const std::string& path) override;
    // The scripted handler's name; every link is handed to it when there is one, or refused when
    // `refuseLinks` is set.
    std::optional<std::string> applicationNameToOpenURL(const std::string& url) override;
    bool openURL(const std::string& url) override;

    std::optional<std::string> linkHandlerName;
    bool refuseLinks = false;

    const std::vector<std::vector<std::string>>& reveals() const { return reveals_; }
    const std::vector<std::string>& opens() const { return opens_; }
    // The links handed over, refused ones included.
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

private:
    std::vector<std::vector<std::string>> reveals_;
    std::vector<std::string> opens_;
    std::vector<std::string> openedURLs_;
};

} // namespace veltrip::testing
