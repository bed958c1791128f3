#pragma once

#include "VeltripCore/Destinations/FinderMenuTopLevelItem.h"
#include "VeltripCore/Destinations/OpenAppKind.h"

#include <vector>

namespace veltrip {

// What one file-manager menu shows.
struct FinderMenuPlan {
    // In order, each at most once.
    std::vector<FinderMenuTopLevelItem> topLevelItems;
    // Whether the Shelf submenu may move or copy its items into the targeted folder.
    bool shelfHereEnabled = false;
    // The open-in tools to offer, in the order terminal, iterm, editor.
    std::vector<OpenAppKind> openKinds;

    bool operator==(const FinderMenuPlan&) const = default;
};

} // namespace veltrip
