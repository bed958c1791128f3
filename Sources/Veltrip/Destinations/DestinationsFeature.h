#pragma once

#include <memory>

namespace veltrip {

class AppDelegate;
class DestinationManagerWindowController;

// The saved destinations: seeding them at first launch and the window that manages them.
class DestinationsFeature {
public:
    explicit DestinationsFeature(AppDelegate& app);
    ~DestinationsFeature();

    void seedFavoritesIfNeeded();
    // The menu action.
    void showDestinations();
    // Made on first use and kept.
    DestinationManagerWindowController& destinationManagerWindowController();

private:
    AppDelegate& app_;
    std::unique_ptr<DestinationManagerWindowController> destinationManagerWindowController_;
};

} // namespace veltrip
