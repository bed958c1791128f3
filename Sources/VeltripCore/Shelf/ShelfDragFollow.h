#pragma once

#include "VeltripPlatform/FileIdentity.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Rows dragged out of the Shelf whose files the drop target moved though the drag offered a copy
// (Dolphin's own "Move Here" does): once the drop is finished, a file gone from its place and found,
// the same file, under its name in the folder it was dropped into, is followed there.
namespace veltrip::ShelfDragFollow {

struct Moved {
    std::string from;
    std::string to;

    bool operator==(const Moved&) const = default;
};

using Identify = std::function<std::optional<FileIdentity>(const std::string&)>;

// What each dragged path was when the drag began.
std::map<std::string, FileIdentity> identities(const std::vector<std::string>& paths,
                                               const Identify& identify);

// The paths of `before` no longer there whose file now stands in `dropFolder` under its name: the
// same directory entry moved within its volume, or, moved to another volume, one of the same size
// and modification time. None without a drop folder.
std::vector<Moved> moved(const std::map<std::string, FileIdentity>& before,
                         const std::optional<std::string>& dropFolder, const Identify& identify);

} // namespace veltrip::ShelfDragFollow
