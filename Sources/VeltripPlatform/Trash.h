#pragma once

#include <optional>
#include <string>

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

// The Trash folder (holding "files" and "info") an item at the path would go to, made when it is
// missing; none when there is no usable one.
std::optional<std::string> trashFolderFor(const std::string& path);

} // namespace veltrip::Trash
