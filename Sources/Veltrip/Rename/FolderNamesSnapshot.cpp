#include "Veltrip/Rename/FolderNamesSnapshot.h"

#include "VeltripPlatform/AsciiCase.h"
#include "VeltripPlatform/FileSystem.h"

#include <dirent.h>

#include <algorithm>
#include <optional>

namespace veltrip {

namespace {

bool isPlainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && c < 0x7f; });
}

// The folder part of a path and its last name; the folder of "/x" is "".
std::pair<std::string_view, std::string_view> split(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {std::string_view(), std::string_view()};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// A name with one letter's case flipped, none when it holds no ASCII letter.
std::optional<std::string> otherCase(std::string_view name) {
    std::string flipped(name);
    for (char& c : flipped) {
        if (AsciiCase::otherCase(c) != c) {
            c = AsciiCase::otherCase(c);
            return flipped;
        }
    }
    return std::nullopt;
}

} // namespace

FolderNamesSnapshot FolderNamesSnapshot::read(const std::vector<std::string>& paths) {
    FolderNamesSnapshot snapshot;
    std::unordered_set<std::string, Hash, std::equal_to<>> seen;
    for (const auto& path : paths) {
        const auto [folderKey, leaf] = split(path);
        if (leaf.empty() || !seen.insert(std::string(folderKey)).second)
            continue;
        const std::string folder = folderKey.empty() ? "/" : std::string(folderKey);
        DIR* directory = ::opendir(folder.c_str());
        if (!directory)
            continue;
        Names names;
        while (const dirent* entry = ::readdir(directory)) {
            const std::string_view entryName = entry->d_name;
            if (entryName != "." && entryName != "..")
                names.emplace(entryName);
        }
        ::closedir(directory);
        // A folder that finds a name in another letter case (vfat, exfat, a casefolded ext4 folder)
        // cannot be answered from its listing. One plain name whose other case is not listed tells.
        bool exact = false;
        for (const auto& name : names) {
            if (!isPlainAscii(name))
                continue;
            const auto flipped = otherCase(name);
            if (!flipped || names.contains(*flipped))
                continue;
            exact = !FileSystem::exists(folder + (folder == "/" ? "" : "/") + *flipped);
            break;
        }
        if (exact)
            snapshot.folders_.emplace(std::string(folderKey), std::move(names));
    }
    return snapshot;
}

bool FolderNamesSnapshot::exists(const std::string& path) const {
    const auto [folderKey, leaf] = split(path);
    const auto folder = folders_.find(folderKey);
    if (folder == folders_.end() || leaf.empty() || leaf == "." || leaf == ".." || !isPlainAscii(leaf))
        return FileSystem::exists(path);
    return folder->second.contains(leaf);
}

} // namespace veltrip
