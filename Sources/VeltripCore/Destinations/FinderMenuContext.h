#pragma once

#include "VeltripCore/Destinations/FinderMenuSurface.h"
#include "VeltripCore/Destinations/OpenAppAvailability.h"

namespace veltrip {

// The facts of one menu request, gathered by the menu program. The policy reads the flags as they are
// and does not check them against each other.
struct FinderMenuContext {
    FinderMenuSurface surface = FinderMenuSurface::items;
    // Something to act on: the selected items or, without any, the targeted folder.
    bool hasSelection = false;
    // The file manager reported selected items.
    bool hasExplicitSelection = false;
    bool isSingleSelection = false;
    // A folder can be named for the click: the single selected item's folder, or the targeted one.
    bool hasTargetFolder = false;
    // OpenTarget::resolve found a folder to open.
    bool canOpen = false;
    OpenAppAvailability openAppAvailability = OpenAppAvailability::conservativeDefault();
    bool hasQuickActions = false;
    bool isSingleZipSelection = false;
    bool isSingleImageSelection = false;
    // Every selected item is an image.
    bool isImageSelection = false;
    bool hasLastTransfer = false;

    bool operator==(const FinderMenuContext&) const = default;
};

} // namespace veltrip
