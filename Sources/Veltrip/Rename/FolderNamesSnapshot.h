#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace veltrip {

// The names in the folders of a batch, read once with the batch, so that every keystroke can ask
// whether a new name is taken without going to the disk. Where a listing cannot answer exactly (a
// folder that could not be read, one that ignores letter case, a name outside plain ASCII that the
// volume may match in another normal form) the question goes to the disk as before.
class FolderNamesSnapshot {
public:
    FolderNamesSnapshot() = default;
    // Lists each folder that holds one of `paths`, once.
    static FolderNamesSnapshot read(const std::vector<std::string>& paths);

    // Whether anything stands at `path`, as `lstat` would say at the time of the reading.
    bool exists(const std::string& path) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using Names = std::unordered_set<std::string, Hash, std::equal_to<>>;

    // Folders whose listing answers by exact name, keyed by the path before the last "/".
    std::unordered_map<std::string, Names, Hash, std::equal_to<>> folders_;
};

} // namespace veltrip
