#pragma once

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The desktop Trash (the freedesktop.org Trash layout): items on the home file system go to
// $XDG_DATA_HOME/Trash, items on other volumes to that volume's $topdir/.Trash/$uid or
// $topdir/.Trash-$uid. Each trashed item gets a .trashinfo naming its original path and deletion
// date. An item that cannot be trashed is left where it is: this never deletes.
namespace veltrip::Trash {

struct Result {
    std::optional<std::string> trashedPath; // where the item now lies in the Trash, on success
    std::optional<std::string> error;       // why it could not be trashed
};

Result moveToTrash(const std::string& path);

// Puts a trashed item back at `original`, never over an existing item, and removes its .trashinfo.
// None on success, else why not.
std::optional<std::string> restore(const std::string& trashedPath, const std::string& original);

// What the Trash holds of items that were at `originals` and were trashed at `since` or later.
struct Found {
    // For each original found: the newest such item still in the Trash.
    std::map<std::string, std::string> trashedPaths;
    // For each original: the .trashinfo files that claimed a name for it whose item never arrived (the
    // trasher ended between the two steps), also a claim left empty, known by its name and time.
    std::map<std::string, std::vector<std::string>> orphanInfoFiles;
};
// Looks in the home Trash and in the Trash of each volume the originals' folders are on, as far as
// those exist; makes nothing.
Found find(const std::vector<std::string>& originals, std::time_t since);

// The Trash folder that holds a trashed item: "<trash>" for "<trash>/files/<name>".
std::string folderHolding(const std::string& trashedPath);

// The Trash folder (holding "files" and "info") an item at the path would go to, made when it is
// missing; none when there is no usable one.
std::optional<std::string> trashFolderFor(const std::string& path);

} // namespace veltrip::Trash
