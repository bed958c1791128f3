#pragma once

#include "VeltripCore/Rename/BatchRename.h"
#include "VeltripCore/Rename/BatchRenameRowState.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace veltrip::BatchRename {

// One rename to perform: the item at `source` gets the path `destination`.
struct RenameOp {
    std::string source;
    std::string destination;
    bool operator==(const RenameOp&) const = default;
};

// One preview row.
struct Row {
    std::string source;
    std::string oldName;
    std::string newName;
    std::string destination;
    RowState state = RowState::ready;
    bool operator==(const Row&) const = default;
};

// The preview of a batch: one row per source in input order, and the renames of the ready rows.
struct Plan {
    std::vector<Row> rows;
    std::vector<RenameOp> operations;

    // Something to do and nothing in the way.
    bool canExecute() const;
    std::size_t blockingCount() const;
    bool operator==(const Plan&) const = default;
};

// Facts about the disk the planners ask for, each at most once per row. `destinationExists` is true
// when anything stands at the path. `isSameItem(source, destination)` is true when both paths name
// one item: on a volume that ignores letter case a case-only rename finds its own source there.
using DestinationExists = std::function<bool(const std::string& path)>;
using SameItem = std::function<bool(const std::string& source, const std::string& destination)>;

// Plans one set of sources again and again, as the user types: what depends only on the sources
// (their keys, names and folders) is worked out once, and each plan reuses the memory of the last
// one given. Gives the same plans as the free functions below.
class Planner {
public:
    explicit Planner(std::vector<Source> sources);
    Planner(const Planner&) = delete;
    Planner& operator=(const Planner&) = delete;

    const std::vector<Source>& sources() const { return sources_; }
    void plan(const Transform& transform, const DestinationExists& destinationExists,
              const SameItem& isSameItem, Plan& into);
    void plan(const std::vector<std::optional<std::string>>& newNames,
              const DestinationExists& destinationExists, const SameItem& isSameItem, Plan& into);

private:
    void planForNames(const std::function<void(std::size_t index, std::string& name)>& nameFor,
                      const DestinationExists& destinationExists, const SameItem& isSameItem, Plan& into);

    std::vector<Source> sources_;
    std::vector<std::string> sourceKeys_;
    std::vector<std::string> oldNames_;
    // Views of sourceKeys_, which is filled once.
    std::unordered_set<std::string_view> selectionKeys_;
    // Kept between plans for their memory.
    std::vector<std::string> destinationKeys_;
    std::vector<std::uint32_t> slots_;
    std::vector<char> colliding_;
    // Renames a plan no longer needed, kept with their memory for a plan that readies more rows.
    std::vector<RenameOp> spareOperations_;
};

// New names from a transform.
Plan plan(const std::vector<Source>& sources, const Transform& transform,
          const DestinationExists& destinationExists, const SameItem& isSameItem);
// Names typed per item, trimmed; a blank or missing name keeps the current one.
Plan plan(const std::vector<Source>& sources, const std::vector<std::optional<std::string>>& newNames,
          const DestinationExists& destinationExists, const SameItem& isSameItem);
// The row of the one-item Rename window; `newName` is trimmed.
Row singleRename(const Source& source, const std::string& newName, const DestinationExists& destinationExists,
                 const SameItem& isSameItem);
// The renames that undo `operations`: reversed, each pointing back.
std::vector<RenameOp> inverseOperations(const std::vector<RenameOp>& operations);
// Blank, ".", "..", or holding "/", ":" or a NUL character (the system call would cut the name at it).
bool isIllegalName(const std::string& name);

} // namespace veltrip::BatchRename
