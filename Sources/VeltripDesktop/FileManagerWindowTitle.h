#pragma once

#include "VeltripCore/Destinations/FolderlessView.h"
#include "VeltripCore/SetupHealth/FileManagerKind.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The folder a file-manager window shows, as its title names it once the file manager's full-path
// preference is on: Nemo writes "work - /home/ann/work", Thunar "/home/ann/work - Thunar", Dolphin
// "/home/ann/work — Dolphin".
namespace veltrip::FileManagerWindowTitle {

// The absolute paths the title can be read as, the likelier first; none when the title holds no
// path in the kind's form. Dolphin's may be two: its toolkit leaves the program's name off a title
// that already ends with it, so "/home/ann/y — Dolphin" is the folder "y" or "y — Dolphin".
std::vector<std::string> folders(FileManagerKind kind, std::string_view title);

// What the title says against the disk: the one reading that is a folder (the likelier reading when
// none is), or, in place of a folder, a view that is not one (the Trash, search results) or the two
// folders that both fit.
struct Reading {
    std::optional<std::string> folder;
    std::optional<FolderlessView> folderless;

    bool operator==(const Reading&) const = default;
};
Reading read(FileManagerKind kind, std::string_view title,
             const std::function<bool(const std::string&)>& isFolder);

// The title is written as the full-path preference writes it: it names a path or a place that is
// not a folder ("trash:/"), not only a folder's name.
bool namesItsPlace(FileManagerKind kind, std::string_view title);

} // namespace veltrip::FileManagerWindowTitle
