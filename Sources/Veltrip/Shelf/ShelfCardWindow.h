#pragma once

#include "Veltrip/Shelf/ShelfController.h"
#include "Veltrip/Shelf/ShelfView.h"

#include <memory>

namespace veltrip {

class PanelWindow;

// The Shelf card in a plain window of its own, sized to the card's face as the dock geometry sizes
// the docked Shelf; the window manager places it. Hiding the Shelf hides the window.
class ShelfCardWindow final : public ShelfController {
public:
    ShelfCardWindow(ShelfModel& model, ShelfView::Services services);
    ~ShelfCardWindow() override;

    void showShelf(const std::optional<std::string>& preferredDestinationPath, bool announce) override;
    void reopenSavedSet(const std::string& id) override;
    void applyPositionPreference() override;
    bool isShelfVisible() const override;
    void hideShelf() override;

    PanelWindow& window() { return *window_; }
    ShelfView& view() { return *view_; }

private:
    void fitToContent();

    ShelfModel& model_;
    MainQueue& mainQueue_;
    std::unique_ptr<PanelWindow> window_;
    ShelfView* view_ = nullptr;
    int observerToken_ = 0;
    bool fitPending_ = false;
};

} // namespace veltrip
