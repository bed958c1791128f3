#pragma once

#include "VeltripCore/Destinations/FolderlessView.h"

#include <optional>
#include <string>

namespace veltrip {

// What reading the folder of the file manager's front window found.
struct CurrentFinderFolder {
    enum class Kind { folder, noFolder, accessRefused };

    Kind kind = Kind::noFolder;
    std::string path; // an absolute folder path, for `folder` only
    // For `noFolder`: what the front window shows instead, where it says so.
    std::optional<FolderlessView> folderless;

    static CurrentFinderFolder folder(std::string path) { return {Kind::folder, std::move(path), {}}; }
    static CurrentFinderFolder noFolder(std::optional<FolderlessView> folderless = std::nullopt) {
        return {Kind::noFolder, {}, std::move(folderless)};
    }
    static CurrentFinderFolder accessRefused() { return {Kind::accessRefused, {}, {}}; }

    bool operator==(const CurrentFinderFolder&) const = default;
};

} // namespace veltrip
