#pragma once

#include <functional>
#include <string>
#include <vector>

// Which items to show in the file manager for a list of paths that may have moved or vanished
// since they were recorded.
namespace veltrip::RevealTargets {

using ExistsPredicate = std::function<bool(const std::string& path)>;

// Each path normalised once, in order: the item itself when something is there, else its parent
// folder when that still exists, else nothing.
std::vector<std::string> resolve(const std::vector<std::string>& paths, const ExistsPredicate& exists);

// The items of one folder, in the order they came.
struct FolderItems {
    std::string folder;
    std::vector<std::string> items;

    bool operator==(const FolderItems&) const = default;
};

// The items by the folder that holds them, folders in the order of their first item. A file manager
// shows one folder per window, so a reveal is one request per folder, never one per item.
std::vector<FolderItems> byFolder(const std::vector<std::string>& items);

} // namespace veltrip::RevealTargets
