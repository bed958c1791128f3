#pragma once

#include <optional>
#include <string>

namespace veltrip {

// A request for one existing folder.
struct FolderChoice {
    std::string message;
    // The title of the accepting button.
    std::string prompt;
};

// Asks the user for a folder. The app's opens the desktop's folder dialog; tests script the answer.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    // Main thread only; modal. The chosen folder's path, none when the user cancelled.
    virtual std::optional<std::string> chooseFolder(const FolderChoice& choice) = 0;
};

} // namespace veltrip
