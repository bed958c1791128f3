#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// What the file manager tells the menu program about one click: which of its menus is being opened,
// the selected items and the folder the click was over. File managers hand these over on the
// program's command line (or, for GNOME Files scripts, in the environment); nothing here is kept
// between runs.
struct FinderSyncHost {
    enum class MenuKind {
        contextualMenuForItems,
        contextualMenuForContainer,
        contextualMenuForSidebar,
        toolbarItemMenu,
    };

    MenuKind menuKind = MenuKind::contextualMenuForContainer;
    // Absolute paths in the order the file manager gave them; empty when nothing is selected.
    std::vector<std::string> selectedItemPaths;
    // The folder of the window, sidebar entry or toolbar the menu belongs to.
    std::optional<std::string> targetedPath;

    bool operator==(const FinderSyncHost&) const = default;
};

} // namespace veltrip
