#include "VeltripCore/Rename/BatchRenamePlan.h"

#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace veltrip::BatchRename {

namespace {

std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Two paths with one key are one place on a volume that ignores letter case. Plain ASCII, the usual
// case, is lower-cased in one copy: it has no other normal form.
std::string pathKey(std::string_view path) {
    path = withoutTrailingSlashes(path);
    if (!isAscii(path))
        return Text::canonicalKey(Text::lowercased(path));
    std::string key(path);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// The folder that holds a path, without trailing slashes ("/" for an item at the top).
std::string_view folderOf(std::string_view path) {
    path = withoutTrailingSlashes(path);
    if (path == "/")
        return path;
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return path;
    return withoutTrailingSlashes(slash == 0 ? std::string_view("/") : path.substr(0, slash));
}

std::string destinationFor(std::string_view path, const std::string& newName) {
    const std::string_view parent = folderOf(path);
    std::string destination;
    destination.reserve(parent.size() + 1 + newName.size());
    if (parent != "/")
        destination.append(parent);
    return destination.append("/").append(newName);
}

// Whether the destination is the source itself, in any normal form.
bool isSamePath(std::string_view destination, std::string_view source) {
    destination = withoutTrailingSlashes(destination);
    if (destination == source)
        return true;
    if (isAscii(destination) && isAscii(source))
        return false;
    return Text::canonicallyEqual(destination, source);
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
    // The sets hold views of the keys in these vectors, which are sized once and never move.
    std::vector<std::string> sourceKeys;
    sourceKeys.reserve(sources.size());
    std::unordered_set<std::string_view> selectionKeys(sources.size());
    for (const Source& source : sources) {
        sourceKeys.push_back(pathKey(source.path));
        selectionKeys.insert(sourceKeys.back());
    }

    Plan plan;
    plan.rows.reserve(sources.size());
    std::vector<std::string> destinationKeys;
    destinationKeys.reserve(sources.size());
    std::unordered_set<std::string_view> seenDestinations(sources.size());
    std::unordered_set<std::string_view> collidingKeys;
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
        else if (isSamePath(row.destination, row.source))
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
