#pragma once

#include "VeltripCore/Shelf/Shelf.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

// Which Shelf items a "Move Here" or "Copy Here" takes, which of them are gone from the disk, and
// what "Remove Missing References" keeps. Existence comes from the caller.
namespace veltrip::ShelfStatePolicy {

using PathTest = std::function<bool(const std::string&)>;

// The selection when it holds current items, otherwise all items, split into those still on disk
// and those gone.
struct TransferPlan {
    std::vector<std::string> itemIDs;
    std::vector<std::string> paths; // existing items, in Shelf order
    std::vector<std::string> missingItemIDs;
    std::vector<std::string> missingPaths;
    bool usesSelection = false;

    bool isEmpty() const { return paths.empty(); }
    std::string logLine() const;

    bool operator==(const TransferPlan&) const = default;
};

struct Cleanup {
    std::vector<Shelf::Item> items; // what remains, in Shelf order
    std::set<std::string> selectedIDs;
    std::vector<std::string> removedItemIDs;
    std::vector<std::string> removedPaths;

    std::string logLine() const;

    bool operator==(const Cleanup&) const = default;
};

// `exists` is asked once per distinct path in scope; the first item of a path wins.
TransferPlan transferPlan(const std::vector<Shelf::Item>& items, const std::set<std::string>& selectedIDs,
                          const PathTest& exists);
std::set<std::string> missingItemIDs(const std::vector<Shelf::Item>& items, const PathTest& exists);
Cleanup cleanupMissing(const std::vector<Shelf::Item>& items, const std::set<std::string>& selectedIDs,
                       const PathTest& exists);

} // namespace veltrip::ShelfStatePolicy
