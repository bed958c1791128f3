#pragma once

#include "VeltripCore/Rename/BatchRename.h"
#include "VeltripCore/Rename/BatchRenameRowState.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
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
