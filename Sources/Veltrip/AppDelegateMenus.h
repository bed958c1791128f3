#pragma once

#include "Veltrip/AppDelegate.h"
#include "Veltrip/DestinationManagerWindowController.h"
#include "Veltrip/PanelShortcuts.h"
#include "Veltrip/ShelfController.h"
#include "Veltrip/StatusItem.h"

#include "VeltripDesktop/FinderWindowLocator.h"
#include "VeltripPlatform/Pasteboard.h"

#include <memory>
#include <vector>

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
    // The file jobs that have started and not yet ended, for a quit to stop.
    std::vector<std::weak_ptr<FileOpCancellationToken>> fileJobTokens;
    // A confirmed quit waits for the file jobs: each job starting from now on is cancelled at once.
    bool quitting = false;
};

} // namespace veltrip
