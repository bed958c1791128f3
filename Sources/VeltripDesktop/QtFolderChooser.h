#pragma once

#include "VeltripPlatform/FolderChooser.h"

namespace veltrip {

// The desktop's folder dialog: folders only, one at a time.
class QtFolderChooser final : public FolderChooser {
public:
    std::optional<std::string> chooseFolder(const FolderChoice& choice) override;
};

} // namespace veltrip
