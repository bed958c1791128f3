#pragma once

#include "Veltrip/Shelf/ShelfController.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrip::testing {

// Stands in for the Shelf panel: keeps every show, hide, reopen and position change it is asked for.
class RecordingShelfController : public ShelfController {
public:
    void showShelf(const std::optional<std::string>& preferred, bool announce) override {
        shown.emplace_back(preferred, announce);
    }
    void reopenSavedSet(const std::string& id) override { reopened.push_back(id); }
    void applyPositionPreference() override { ++positionsApplied; }
    bool isShelfVisible() const override { return visible; }
    void hideShelf() override {
        ++hidden;
        visible = false;
    }

    std::vector<std::pair<std::optional<std::string>, bool>> shown;
    std::vector<std::string> reopened;
    int positionsApplied = 0;
    bool visible = false;
    int hidden = 0;
};

} // namespace veltrip::testing
