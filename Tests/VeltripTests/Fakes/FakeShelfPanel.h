#pragma once

#include "Veltrip/Shelf/ShelfPanel.h"

#include <vector>

namespace veltrip::testing {

// A Shelf panel that only remembers what it was told; the test plays the user and the window
// manager through its fields.
class FakeShelfPanel final : public ShelfPanel {
public:
    bool visible = false;
    Rect currentFrame{0, 0, 320, 360};
    bool onActiveSpace = true;
    bool movesToActiveSpace = false;
    bool movableByBackground = false;
    std::optional<std::uint32_t> followedWindow;
    int frontOrders = 0;
    int flashes = 0;
    int spaceChecks = 0;
    // Every frame set by the controller, in order.
    std::vector<Rect> frames;

    bool isVisible() const override { return visible; }
    Rect frame() const override { return currentFrame; }
    void setFrame(const Rect& frame) override {
        currentFrame = frame;
        frames.push_back(frame);
    }
    void orderFrontRegardless() override {
        visible = true;
        ++frontOrders;
    }
    void orderOut() override { visible = false; }
    bool isOnActiveSpace() const override { return onActiveSpace; }
    void setMovesToActiveSpace(bool moves) override { movesToActiveSpace = moves; }
    void setFollowedWindow(std::optional<std::uint32_t> window) override { followedWindow = window; }
    void setMovableByBackground(bool movable) override { movableByBackground = movable; }
    void flashAttention() override { ++flashes; }
    void checkSpaceLater() override { ++spaceChecks; }

    // The user dragged the panel to `frame`.
    void userMoves(const Rect& frame) {
        currentFrame = frame;
        if (onMoved)
            onMoved();
    }
};

} // namespace veltrip::testing
