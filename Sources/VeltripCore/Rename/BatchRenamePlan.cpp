#include "VeltripCore/Rename/BatchRenamePlan.h"

#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace veltrip::BatchRename {

namespace {

// Two paths with one key are one place on a volume that ignores letter case.
std::string pathKey(std::string_view path) {
    return Text::canonicalKey(Text::lowercased(ReferenceFormat::stripTrailingSlashes(path)));
}

std::string destinationFor(const std::string& path, const std::string& newName) {
    const std::string parent = ReferenceFormat::stripTrailingSlashes(ReferenceFormat::parent(path));
    return parent == "/" ? "/" + newName : parent + "/" + newName;
}

// A change of letter case only: the kernel of a case-insensitive volume finds the source itself at
// the destination, while on a case-sensitive one a distinct namesake may stand there.
bool isFreeForCaseChange(const Row& row, const DestinationExists& destinationExists,
                         const SameItem& isSameItem) {
    return !destinationExists(row.destination) || isSameItem(row.source, row.destination);
}

Plan planForNames(const std::vector<Source>& sources,
                  const std::function<std::string(const Source&, std::size_t)>& nameFor,
                  const DestinationExists& destinationExists, const SameItem& isSameItem) {
    std::vector<std::string> sourceKeys;
    sourceKeys.reserve(sources.size());
    std::unordered_set<std::string> selectionKeys;
    for (const Source& source : sources) {
        sourceKeys.push_back(pathKey(source.path));
        selectionKeys.insert(sourceKeys.back());
    }

    Plan plan;
    plan.rows.reserve(sources.size());
    std::vector<std::string> destinationKeys;
    destinationKeys.reserve(sources.size());
    std::unordered_set<std::string> seenDestinations;
    std::unordered_set<std::string> collidingKeys;
    for (std::size_t index = 0; index < sources.size(); ++index) {
        const Source& source = sources[index];
        Row row;
        row.source = source.path;
        row.oldName = ReferenceFormat::name(source.path);
        row.newName = nameFor(source, index);
        row.destination = destinationFor(source.path, row.newName);
        destinationKeys.push_back(pathKey(row.destination));
        if (!seenDestinations.insert(destinationKeys.back()).second)
            collidingKeys.insert(destinationKeys.back());
        plan.rows.push_back(std::move(row));
    }

    for (std::size_t index = 0; index < plan.rows.size(); ++index) {
        Row& row = plan.rows[index];
        const std::string& key = destinationKeys[index];
        const bool ownKey = key == sourceKeys[index];
        if (!sources[index].exists)
            row.state = RowState::missing;
        else if (isIllegalName(row.newName))
            row.state = RowState::illegalName;
        else if (Text::canonicallyEqual(ReferenceFormat::stripTrailingSlashes(row.destination), row.source))
            row.state = RowState::unchanged;
        else if (!ownKey && selectionKeys.contains(key))
            row.state = RowState::targetOccupiedBySelection;
        else if (collidingKeys.contains(key))
            row.state = RowState::collision;
        else if (ownKey ? !isFreeForCaseChange(row, destinationExists, isSameItem)
                        : destinationExists(row.destination))
            row.state = RowState::targetExists;
        else
            row.state = RowState::ready;
        if (row.state == RowState::ready)
            plan.operations.push_back({row.source, row.destination});
    }
    return plan;
}

} // namespace

bool Plan::canExecute() const {
    return !operations.empty() && blockingCount() == 0;
}

std::size_t Plan::blockingCount() const {
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const Row& row) { return blocksExecution(row.state); }));
}

Plan plan(const std::vector<Source>& sources, const Transform& transform,
          const DestinationExists& destinationExists, const SameItem& isSameItem) {
    return planForNames(
        sources,
        [&](const Source& source, std::size_t index) {
            return transformedName(source, static_cast<std::int64_t>(index), transform);
        },
        destinationExists, isSameItem);
}

Plan plan(const std::vector<Source>& sources, const std::vector<std::optional<std::string>>& newNames,
          const DestinationExists& destinationExists, const SameItem& isSameItem) {
    return planForNames(
        sources,
        [&](const Source& source, std::size_t index) {
            std::string typed =
                index < newNames.size() && newNames[index] ? Text::trimmed(*newNames[index]) : "";
            return typed.empty() ? ReferenceFormat::name(source.path) : typed;
        },
        destinationExists, isSameItem);
}

Row singleRename(const Source& source, const std::string& newName, const DestinationExists& destinationExists,
                 const SameItem& isSameItem) {
    Row row;
    row.source = source.path;
    row.oldName = ReferenceFormat::name(source.path);
    row.newName = Text::trimmed(newName);
    row.destination = destinationFor(source.path, row.newName);
    if (!source.exists)
        row.state = RowState::missing;
    else if (isIllegalName(row.newName))
        row.state = RowState::illegalName;
    else if (Text::canonicallyEqual(row.newName, row.oldName))
        row.state = RowState::unchanged;
    else if (pathKey(row.destination) == pathKey(source.path))
        row.state = isFreeForCaseChange(row, destinationExists, isSameItem) ? RowState::ready
                                                                            : RowState::targetExists;
    else
        row.state = destinationExists(row.destination) ? RowState::targetExists : RowState::ready;
    return row;
}

std::vector<RenameOp> inverseOperations(const std::vector<RenameOp>& operations) {
    std::vector<RenameOp> inverse;
    inverse.reserve(operations.size());
    for (auto op = operations.rbegin(); op != operations.rend(); ++op)
        inverse.push_back({op->destination, op->source});
    return inverse;
}

bool isIllegalName(const std::string& name) {
    const std::string trimmed = Text::trimmed(name);
    if (trimmed.empty() || trimmed == "." || trimmed == "..")
        return true;
    return name.find_first_of(std::string_view("/:\0", 3)) != std::string::npos;
}

} // namespace veltrip::BatchRename
