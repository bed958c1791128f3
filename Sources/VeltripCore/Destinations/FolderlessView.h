#pragma once

#include "VeltripCore/Foundation/FileManagerName.h"

#include <string>
#include <vector>

namespace veltrip {

// A file-manager window whose folder can be read, showing something no files can be dropped into,
// or named so that it could be either of two folders.
struct FolderlessView {
    enum class Kind { trash, searchResults, twoFolders };

    Kind kind = Kind::trash;
    // For `twoFolders`: the folders on disk that the window's title fits.
    std::vector<std::string> folders;

    // What users read: "The front Dolphin window shows the Trash, not a folder."
    std::string sentence(const FileManagerName& fileManager) const;

    bool operator==(const FolderlessView&) const = default;
};

} // namespace veltrip
