#pragma once

#include "Veltrip/AppDelegate.h"
#include "Veltrip/DestinationManagerWindowController.h"
#include "Veltrip/PanelShortcuts.h"
#include "Veltrip/ShelfController.h"
#include "Veltrip/StatusItem.h"

#include "VeltripDesktop/FinderWindowLocator.h"
#include "VeltripPlatform/Pasteboard.h"

#include <memory>

namespace veltrip {

// What the menus, the tray and the small handlers keep for the process lifetime.
struct AppDelegate::Menus {
    std::unique_ptr<Pasteboard> pasteboard;
    FinderWindowLocator finderWindowLocator;
    std::shared_ptr<ShelfController> shelf;
    std::unique_ptr<DestinationManagerWindowController> destinations;
    std::unique_ptr<StatusItem> statusItem;
    // Owns the panels' shortcut actions.
    std::unique_ptr<PanelShortcuts> panelShortcuts;
};

} // namespace veltrip
