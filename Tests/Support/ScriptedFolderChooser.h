#pragma once

#include "VeltripPlatform/FolderChooser.h"

#include <deque>
#include <vector>

namespace veltrip::testing {

// Answers folder requests from a script, in order, and keeps every request.
class ScriptedFolderChooser final : public FolderChooser {
public:
    // The folder to choose next; none cancels.
    void willChoose(std::optional<std::string> folder) { answers_.push_back(std::move(folder)); }

    std::optional<std::string> chooseFolder(const FolderChoice& choice) override;

    const std::vector<FolderChoice>& asked() const { return asked_; }

private:
    std::deque<std::optional<std::string>> answers_;
    std::vector<FolderChoice> asked_;
};

} // namespace veltrip::testing
