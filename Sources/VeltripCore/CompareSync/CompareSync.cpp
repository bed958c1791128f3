#include "VeltripCore/CompareSync/CompareSync.h"

#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace veltrip::CompareSync {

namespace {

// Newer by more than this counts as changed, so times that only differ in a file system's
// resolution leave an item alone.
constexpr double modificationTolerance = 1.0;

constexpr std::uint32_t none = UINT32_MAX;

// One side made unique by normalised path (first entry wins), indexed by path. The entries are the
// caller's, taken over: a plan of a million items makes no second copy of them. The index is a table
// of positions, a few bytes per entry where a map would allocate a node for each.
class Side {
public:
    explicit Side(std::vector<Entry> input) : entries_(std::move(input)), kept_(entries_.size(), 0) {
        std::size_t size = 16;
        while (size < entries_.size() * 2)
            size *= 2;
        slots_.assign(size, none);
        for (std::size_t position = 0; position < entries_.size(); ++position) {
            std::string& path = entries_[position].relativePath;
            if (const std::string normalized = normalizeRelativePath(path); normalized.size() != path.size())
                path = normalized;
            if (path.empty())
                continue;
            std::uint32_t& slot = slots_[slotOf(path)];
            if (slot != none)
                continue;
            slot = static_cast<std::uint32_t>(position);
            kept_[position] = 1;
        }
    }

    std::size_t size() const { return entries_.size(); }
    bool isKept(std::size_t position) const { return kept_[position] != 0; }
    const Entry& at(std::size_t position) const { return entries_[position]; }
    // The position of the entry with this path, `none` when there is none.
    std::uint32_t find(std::string_view path) const { return slots_[slotOf(path)]; }

private:
    // The slot that holds the path, else the empty one where it would go.
    std::size_t slotOf(std::string_view path) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = std::hash<std::string_view>()(path) & mask;; slot = (slot + 1) & mask) {
            if (slots_[slot] == none || entries_[slots_[slot]].relativePath == path)
                return slot;
        }
    }

    std::vector<Entry> entries_;
    std::vector<char> kept_;
    std::vector<std::uint32_t> slots_;
};

bool isChanged(const Entry& source, const Entry& target) {
    if (source.kind != EntryKind::file)
        return false;
    if (source.byteSize != target.byteSize)
        return true;
    if (!source.modifiedAt || !target.modifiedAt)
        return false;
    return source.modifiedAt->secondsSince2001 > target.modifiedAt->secondsSince2001 + modificationTolerance;
}

struct Comparison {
    RowState state;
    Action action;
};

Comparison compare(const Entry* source, const Entry* target) {
    if (target == nullptr)
        return {RowState::newItem, Action::copyNew};
    if (source == nullptr)
        return {RowState::missing, Action::none};
    if (source->kind != target->kind)
        return {RowState::typeMismatch, Action::none};
    if (isChanged(*source, *target))
        return {RowState::changed, Action::update};
    return {RowState::same, Action::none};
}

} // namespace

std::string normalizeRelativePath(std::string_view path) {
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return std::string(path);
}

Plan plan(std::string_view sourceRoot, std::string_view targetRoot, std::vector<Entry> sourceEntries,
          std::vector<Entry> targetEntries) {
    Side source(std::move(sourceEntries));
    Side target(std::move(targetEntries));

    // Each key by the position of its entry on either side.
    struct Key {
        std::uint32_t source;
        std::uint32_t target;
    };
    std::vector<Key> keys;
    std::vector<std::string_view> paths;
    keys.reserve(source.size() + target.size());
    paths.reserve(source.size() + target.size());
    for (std::size_t position = 0; position < source.size(); ++position) {
        if (!source.isKept(position))
            continue;
        const std::string& path = source.at(position).relativePath;
        keys.push_back({static_cast<std::uint32_t>(position), target.find(path)});
        paths.emplace_back(path);
    }
    for (std::size_t position = 0; position < target.size(); ++position) {
        if (!target.isKept(position))
            continue;
        const std::string& path = target.at(position).relativePath;
        if (source.find(path) != none)
            continue;
        keys.push_back({none, static_cast<std::uint32_t>(position)});
        paths.emplace_back(path);
    }

    std::size_t pathBytes = 0;
    for (const std::string_view path : paths)
        pathBytes += path.size();
    Plan result(sourceRoot, targetRoot);
    result.rows.reserve(keys.size(), pathBytes);
    for (std::size_t index : Text::finderOrder(paths)) {
        const Key& key = keys[index];
        const Entry* sourceEntry = key.source != none ? &source.at(key.source) : nullptr;
        const Entry* targetEntry = key.target != none ? &target.at(key.target) : nullptr;
        const Comparison comparison = compare(sourceEntry, targetEntry);
        result.rows.append(paths[index], sourceEntry, targetEntry, comparison.state, comparison.action);
    }
    return result;
}

std::string destinationPath(std::string_view targetRoot, std::string_view relativePath) {
    const std::string root = ReferenceFormat::stripTrailingSlashes(targetRoot);
    const std::string relative = normalizeRelativePath(relativePath);
    return root == "/" ? "/" + relative : root + "/" + relative;
}

} // namespace veltrip::CompareSync
