#pragma once

#include <cstddef>
#include <string>

namespace veltrip::ShelfSets {

// What a menu shows of a saved Shelf set and acts on: its id, its name and how many paths it holds.
struct Summary {
    std::string id;
    std::string name;
    std::size_t pathCount = 0;

    bool operator==(const Summary&) const = default;
};

} // namespace veltrip::ShelfSets
