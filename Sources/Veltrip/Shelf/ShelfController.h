#pragma once

#include <optional>
#include <string>

namespace veltrip {

// What the app shell asks of the Shelf panel's controller. The Shelf implements it and hands it to
// the app delegate; until one is installed, the Shelf's menu command is unavailable and a request to
// reopen a saved set is logged and dropped.
class ShelfController {
public:
    virtual ~ShelfController() = default;

    // Docks the Shelf beside the front file-manager window (toward the preferred folder when one is
    // given) and shows it in front; `announce` flashes it to draw attention.
    virtual void showShelf(const std::optional<std::string>& preferredDestinationPath, bool announce) = 0;
    // Reopens the saved Shelf set with this id, or logs "shelf set: reopen id=<id> not found".
    virtual void reopenSavedSet(const std::string& id) = 0;
    // Adopts the stored Shelf position when it differs from the Shelf's own, and docks there again.
    virtual void applyPositionPreference() = 0;
    // Whether the Shelf is on screen now, and putting it away as the user asked (its close steps run).
    virtual bool isShelfVisible() const = 0;
    virtual void hideShelf() = 0;
};

} // namespace veltrip
