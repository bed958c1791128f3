#pragma once

#include "VeltripCore/Foundation/EnumText.h"
#include "VeltripCore/Shelf/Shelf.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Rows dragged out of the Shelf: what the drag carries, and which references leave the Shelf once
// the destination has said what it did. Existence comes from the caller.
namespace veltrip::ShelfDragPolicy {

using PathTest = std::function<bool(const std::string&)>;

enum class CompletionOperation { copy, move, cancelled, ambiguous };

struct Plan {
    std::vector<std::string> itemIDs; // dragged items still on disk, in Shelf order
    std::vector<std::string> paths;   // their paths
    std::vector<std::string> missingPaths;

    bool isEmpty() const { return paths.empty(); }
    std::string logLine() const;

    bool operator==(const Plan&) const = default;
};

struct Completion {
    CompletionOperation operation = CompletionOperation::cancelled;
    std::vector<std::string> removePaths;
    std::vector<std::string> keepPaths;
    std::vector<std::string> ambiguousPaths;

    std::string logLine() const;

    bool operator==(const Completion&) const = default;
};

// The selection when the drag started on one of its rows, else the anchor row alone; one item per
// path, the first in Shelf order.
Plan plan(const std::vector<Shelf::Item>& items, const std::set<std::string>& selectedIDs,
          const std::string& anchorID, const PathTest& exists);
// Only a move takes references off the Shelf, and only those whose file has left its place.
Completion completion(const Plan& plan, CompletionOperation operation, const PathTest& stillExists);

} // namespace veltrip::ShelfDragPolicy

namespace veltrip {

std::string_view toString(ShelfDragPolicy::CompletionOperation operation);

} // namespace veltrip
