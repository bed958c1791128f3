#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrip {

// The folder last read from the file manager for one window title. A window that does not say
// which folder it shows is taken to show this one while its title stays the same.
class ShelfFinderFolderMemo {
public:
    const std::optional<std::string>& windowTitle() const { return windowTitle_; }
    const std::optional<std::string>& path() const { return path_; }

    // Replaces the pair; true when the title or, for the same title, the path changed.
    bool record(const std::string& windowTitle, const std::optional<std::string>& path);
    std::optional<std::string> pathForWindowTitle(std::string_view windowTitle) const;

    // The file-system path of a file URL as the file manager reports it; none for anything else.
    static std::optional<std::string> pathFromFinderURL(std::string_view url);

    bool operator==(const ShelfFinderFolderMemo&) const = default;

private:
    std::optional<std::string> windowTitle_;
    std::optional<std::string> path_;
};

} // namespace veltrip
