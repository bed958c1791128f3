/*
 * Remembers one window title with the folder read for it and gives the folder back only for that
 * exact title; recording another title forgets the earlier pair.
 */
#include "VeltripCore/Shelf/ShelfFinderFolderMemo.h"

#include "VeltripCore/Foundation/FileURI.h"

namespace veltrip {

bool ShelfFinderFolderMemo::record(const std::string& windowTitle, const std::optional<std::string>& path) {
    // Must be worked out before the assignments, which make both sides equal.
    const bool changed = windowTitle_ != windowTitle || path_ != path;
    windowTitle_ = windowTitle;
    path_ = path;
    return changed;
}

std::optional<std::string> ShelfFinderFolderMemo::pathForWindowTitle(std::string_view windowTitle) const {
    if (!windowTitle_ || *windowTitle_ != windowTitle)
        return std::nullopt;
    // May itself be empty, when the title was recorded without a folder.
    return path_;
}

std::optional<std::string> ShelfFinderFolderMemo::pathFromFinderURL(std::string_view url) {
    return FileURI::localPath(url);
}

} // namespace veltrip
