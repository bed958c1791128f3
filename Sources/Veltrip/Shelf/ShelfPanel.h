#pragma once

#include "VeltripCore/Foundation/Rect.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace veltrip {

// The Shelf's window as its controller drives it: a panel that never takes the focus when shown,
// placed in the y-up screen coordinates of the Shelf's layout. The controller decides; the panel
// only does what it is told and reports the user's moves and closes.
class ShelfPanel {
public:
    virtual ~ShelfPanel() = default;

    virtual bool isVisible() const = 0;
    virtual Rect frame() const = 0;
    virtual void setFrame(const Rect& frame) = 0;
    // Shows the panel in front of the other windows without activating the app.
    virtual void orderFrontRegardless() = 0;
    virtual void orderOut() = 0;
    // Drawn on the desktop the user looks at now.
    virtual bool isOnActiveSpace() const = 0;
    // While true the panel goes wherever the user looks and stays above full-screen windows.
    virtual void setMovesToActiveSpace(bool moves) = 0;
    // The file-manager window the docked panel stays above, in every state of that window (full
    // screen included); none while the panel is not docked.
    virtual void setFollowedWindow(std::optional<std::uint32_t> window) = 0;
    // A floating Shelf is dragged by its background.
    virtual void setMovableByBackground(bool movable) = 0;
    // The attention flash: an accent border that fades in and out over the card.
    virtual void flashAttention() = 0;
    // Puts the panel back on screen a moment from now if the window manager left it on no desktop.
    virtual void checkSpaceLater() = 0;

    // Set by the controller: the user moved the panel; the panel is about to close.
    std::function<void()> onMoved;
    std::function<void()> onWillClose;
};

} // namespace veltrip
