/*
 * Decides for each item where it would go and whether it may, without renaming anything. A Planner
 * works out the keys and old names of its sources once; both plan methods then feed planForNames,
 * which first writes all destinations and marks those that clash, then gives each row a state and
 * gathers the ready ones as operations. Places are compared by path key, so letter case counts or
 * not as each item's volume has it. Scratch tables are reused between calls, so one Planner serves
 * one call at a time.
 */
#include "VeltripCore/Rename/BatchRenamePlan.h"

#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include "VeltripPlatform/AsciiCase.h"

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

// Two paths with one key are one place. On a volume that ignores letter case the key is lower-cased;
// plain ASCII, the usual case, in place, as it has no other normal form. On one that respects case a
// name is its bytes.
void assignPathKey(std::string& key, std::string_view path, bool ignoresCase) {
    path = withoutTrailingSlashes(path);
    if (!ignoresCase) {
        key.assign(path);
        return;
    }
    if (!isAscii(path)) {
        key = Text::canonicalKey(Text::lowercased(path));
        return;
    }
    key.assign(path);
    for (char& c : key)
        c = AsciiCase::lowered(c);
}

std::string pathKey(std::string_view path, bool ignoresCase) {
    std::string key;
    assignPathKey(key, path, ignoresCase);
    return key;
}

// A name over the volume's limit is refused by the system call; counted in bytes, as the volume
// counts.
bool isTooLong(const std::string& name, const Source& source) {
    return name.size() > source.folderNameMax;
}

// The folder that holds a path, without trailing slashes ("/" for an item at the top).
std::string_view folderOf(std::string_view path) {
    // "/a//b" gives "/a" and "/f" gives "/". The result is a view into `path` and lives no longer
    // than it.
    path = withoutTrailingSlashes(path);
    if (path == "/")
        return path;
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return path;
    return withoutTrailingSlashes(slash == 0 ? std::string_view("/") : path.substr(0, slash));
}

void assignDestination(std::string& destination, std::string_view path, const std::string& newName) {
    const std::string_view parent = folderOf(path);
    destination.clear();
    if (parent != "/")
        destination.append(parent);
    destination.append("/").append(newName);
}

std::string destinationFor(std::string_view path, const std::string& newName) {
    std::string destination;
    assignDestination(destination, path, newName);
    return destination;
}

// Whether the destination is the source itself, in any normal form.
bool isSamePath(std::string_view destination, std::string_view source) {
    destination = withoutTrailingSlashes(destination);
    if (destination == source)
        return true;
    // Two ASCII texts with different bytes have no common normal form, so the costlier comparison
    // is skipped.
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

// Marks a free slot in planForNames; slots hold 32-bit row indexes, so this value must never be
// one.
constexpr std::uint32_t emptySlot = UINT32_MAX;

} // namespace

bool Plan::canExecute() const {
    return !operations.empty() && blockingCount() == 0;
}

std::size_t Plan::blockingCount() const {
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const Row& row) { return blocksExecution(row.state); }));
}

Planner::Planner(std::vector<Source> sources) : sources_(std::move(sources)) {
    sourceKeys_.reserve(sources_.size());
    oldNames_.reserve(sources_.size());
    selectionKeys_.reserve(sources_.size());
    // These depend on the sources alone, so later plans reuse them; each item's key follows the
    // rule of its own volume.
    for (const Source& source : sources_) {
        sourceKeys_.push_back(pathKey(source.path, source.folderIgnoresCase));
        oldNames_.push_back(ReferenceFormat::name(source.path));
    }
    for (const auto& key : sourceKeys_)
        selectionKeys_.insert(key);
}

void Planner::plan(const Transform& transform, const DestinationExists& destinationExists,
                   const SameItem& isSameItem, Plan& into) {
    planForNames(
        [&](std::size_t index, std::string& name) {
            // The index is the item's place among all sources, so an item that is missing still
            // uses up a number.
            name = transformedName(sources_[index], static_cast<std::int64_t>(index), transform);
        },
        destinationExists, isSameItem, into);
}

void Planner::plan(const std::vector<std::optional<std::string>>& newNames,
                   const DestinationExists& destinationExists, const SameItem& isSameItem, Plan& into) {
    planForNames(
        [&](std::size_t index, std::string& name) {
            std::string typed =
                index < newNames.size() && newNames[index] ? Text::trimmed(*newNames[index]) : "";
            // No entry or a blank one keeps the old name, taken untrimmed so that a name with
            // blanks at its ends is not changed by being left alone.
            if (typed.empty())
                name.assign(oldNames_[index]);
            else
                name = std::move(typed);
        },
        destinationExists, isSameItem, into);
}

void Planner::planForNames(const std::function<void(std::size_t index, std::string& name)>& nameFor,
                           const DestinationExists& destinationExists, const SameItem& isSameItem,
                           Plan& into) {
    const std::size_t count = sources_.size();
    // Resized and not cleared, so that the strings of an earlier plan keep their buffers; the row
    // fields used below must therefore be written anew.
    into.rows.resize(count);
    destinationKeys_.resize(count);
    colliding_.assign(count, 0);
    std::size_t tableSize = 16;
    // A power of two at least twice the count: 10 rows get 32 slots. The mask can then stand in
    // for a division, and at least half the slots stay empty, which is what ends each search.
    while (tableSize < count * 2)
        tableSize *= 2;
    slots_.assign(tableSize, emptySlot);
    const std::size_t mask = tableSize - 1;
    const std::hash<std::string_view> hash;

    for (std::size_t index = 0; index < count; ++index) {
        Row& row = into.rows[index];
        row.source.assign(sources_[index].path);
        row.oldName.assign(oldNames_[index]);
        nameFor(index, row.newName);
        assignDestination(row.destination, row.source, row.newName);
        std::string& key = destinationKeys_[index];
        assignPathKey(key, row.destination, sources_[index].folderIgnoresCase);
        // Every row whose destination key another row shares collides.
        for (std::size_t slot = hash(key) & mask;; slot = (slot + 1) & mask) {
            if (slots_[slot] == emptySlot) {
                slots_[slot] = static_cast<std::uint32_t>(index);
                break;
            }
            // The first row with a key keeps the slot and later ones mark it with themselves: of
            // three rows with one key, the second and third each flag the first.
            if (destinationKeys_[slots_[slot]] == key) {
                colliding_[index] = colliding_[slots_[slot]] = 1;
                break;
            }
        }
    }

    std::size_t operations = 0;
    for (std::size_t index = 0; index < count; ++index) {
        Row& row = into.rows[index];
        const std::string& key = destinationKeys_[index];
        // True for a change within one place, such as letter case on a volume that ignores it; the
        // item's own key in the selection then is no obstacle.
        const bool ownKey = key == sourceKeys_[index];
        // The first test that holds decides, and the disk is asked last, only for rows that pass
        // all others. If "a" keeps its name and "b" is to become "a", both destinations share a
        // key, but the first row is found unchanged and only the second is marked as occupied by
        // the selection. So is "a" to "b" beside "b" to "c": a selected item's name counts as
        // taken even if that item is to move away.
        if (!sources_[index].exists)
            row.state = RowState::missing;
        else if (isIllegalName(row.newName))
            row.state = RowState::illegalName;
        else if (isTooLong(row.newName, sources_[index]))
            row.state = RowState::nameTooLong;
        else if (isSamePath(row.destination, row.source))
            row.state = RowState::unchanged;
        else if (!ownKey && selectionKeys_.contains(key))
            row.state = RowState::targetOccupiedBySelection;
        else if (colliding_[index])
            row.state = RowState::collision;
        else if (ownKey ? !isFreeForCaseChange(row, destinationExists, isSameItem)
                        : destinationExists(row.destination))
            row.state = RowState::targetExists;
        else
            row.state = RowState::ready;
        if (row.state != RowState::ready)
            continue;
        // `operations` counts the entries in use. Old entries are overwritten in place, and a new
        // one takes its strings from the spares when there are any.
        if (operations == into.operations.size()) {
            into.operations.emplace_back();
            if (!spareOperations_.empty()) {
                into.operations.back() = std::move(spareOperations_.back());
                spareOperations_.pop_back();
            }
        }
        into.operations[operations].source.assign(row.source);
        into.operations[operations].destination.assign(row.destination);
        ++operations;
    }
    // Entries left from a longer earlier plan must go, or they would pass for operations of this
    // one: after 5 operations, a plan with 3 moves two to the spares.
    while (into.operations.size() > operations) {
        spareOperations_.push_back(std::move(into.operations.back()));
        into.operations.pop_back();
    }
}

Plan plan(const std::vector<Source>& sources, const Transform& transform,
          const DestinationExists& destinationExists, const SameItem& isSameItem) {
    Plan result;
    Planner(sources).plan(transform, destinationExists, isSameItem, result);
    return result;
}

Plan plan(const std::vector<Source>& sources, const std::vector<std::optional<std::string>>& newNames,
          const DestinationExists& destinationExists, const SameItem& isSameItem) {
    Plan result;
    Planner(sources).plan(newNames, destinationExists, isSameItem, result);
    return result;
}

// Follows the rules of a plan for one item, without a selection to clash with. Unlike in a typed
// plan, a blank name does not keep the old one: it counts as illegal.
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
    else if (isTooLong(row.newName, source))
        row.state = RowState::nameTooLong;
    else if (Text::canonicallyEqual(row.newName, row.oldName))
        row.state = RowState::unchanged;
    else if (pathKey(row.destination, source.folderIgnoresCase) ==
             pathKey(source.path, source.folderIgnoresCase))
        row.state = isFreeForCaseChange(row, destinationExists, isSameItem) ? RowState::ready
                                                                            : RowState::targetExists;
    else
        row.state = destinationExists(row.destination) ? RowState::targetExists : RowState::ready;
    return row;
}

std::vector<RenameOp> inverseOperations(const std::vector<RenameOp>& operations) {
    std::vector<RenameOp> inverse;
    inverse.reserve(operations.size());
    // Last rename first: after "b" to "c" and "a" to "b", "b" must return to "a" before "c" can
    // become "b" again.
    for (auto op = operations.rbegin(); op != operations.rend(); ++op)
        inverse.push_back({op->destination, op->source});
    return inverse;
}

bool isIllegalName(const std::string& name) {
    const std::string trimmed = Text::trimmed(name);
    if (trimmed.empty() || trimmed == "." || trimmed == "..")
        return true;
    // The length is given because a plain literal would end at the zero byte and leave it
    // unchecked.
    return name.find_first_of(std::string_view("/:\0", 3)) != std::string::npos;
}

} // namespace veltrip::BatchRename
