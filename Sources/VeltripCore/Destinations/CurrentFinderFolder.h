#pragma once

#include <string>

namespace veltrip {

// What reading the folder of the file manager's front window found.
struct CurrentFinderFolder {
    enum class Kind { folder, noFolder, accessRefused };

    Kind kind = Kind::noFolder;
    std::string path; // an absolute folder path, for `folder` only

    static CurrentFinderFolder folder(std::string path) { return {Kind::folder, std::move(path)}; }
    static CurrentFinderFolder noFolder() { return {Kind::noFolder, {}}; }
    static CurrentFinderFolder accessRefused() { return {Kind::accessRefused, {}}; }

    bool operator==(const CurrentFinderFolder&) const = default;
};

} // namespace veltrip
