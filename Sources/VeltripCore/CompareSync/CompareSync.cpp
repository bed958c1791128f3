#include "VeltripCore/CompareSync/CompareSync.h"

#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include <unordered_map>

namespace veltrip::CompareSync {

namespace {

// Newer by more than this counts as changed, so times that only differ in a file system's
// resolution leave an item alone.
constexpr double modificationTolerance = 1.0;

// One side made unique by normalised path (first entry wins), with its index.
struct Side {
    std::vector<Entry> entries;
    std::unordered_map<std::string_view, std::size_t> byPath;

    explicit Side(const std::vector<Entry>& input) {
        // Reserved whole, so the strings the map's keys view never move.
        entries.reserve(input.size());
        byPath.reserve(input.size());
        for (const auto& entry : input) {
            std::string path = normalizeRelativePath(entry.relativePath);
            if (path.empty() || byPath.find(path) != byPath.end())
                continue;
            entries.push_back(entry);
            entries.back().relativePath = std::move(path);
            byPath.emplace(entries.back().relativePath, entries.size() - 1);
        }
    }

    const Entry* find(std::string_view path) const {
        const auto found = byPath.find(path);
        return found == byPath.end() ? nullptr : &entries[found->second];
    }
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

Row makeRow(const std::string& path, const Entry* source, const Entry* target) {
    std::optional<Entry> from = source ? std::optional<Entry>(*source) : std::nullopt;
    std::optional<Entry> to = target ? std::optional<Entry>(*target) : std::nullopt;
    if (!target)
        return Row(path, std::move(from), std::move(to), RowState::newItem, Action::copyNew);
    if (!source)
        return Row(path, std::move(from), std::move(to), RowState::missing, Action::none);
    if (source->kind != target->kind)
        return Row(path, std::move(from), std::move(to), RowState::typeMismatch, Action::none);
    if (isChanged(*source, *target))
        return Row(path, std::move(from), std::move(to), RowState::changed, Action::update);
    return Row(path, std::move(from), std::move(to), RowState::same, Action::none);
}

} // namespace

std::string normalizeRelativePath(std::string_view path) {
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return std::string(path);
}

Plan plan(std::string_view sourceRoot, std::string_view targetRoot, const std::vector<Entry>& sourceEntries,
          const std::vector<Entry>& targetEntries) {
    const Side source(sourceEntries);
    const Side target(targetEntries);

    struct Key {
        const std::string* path;
        const Entry* source;
        const Entry* target;
    };
    std::vector<Key> keys;
    keys.reserve(source.entries.size() + target.entries.size());
    for (const auto& entry : source.entries)
        keys.push_back({&entry.relativePath, &entry, target.find(entry.relativePath)});
    for (const auto& entry : target.entries) {
        if (!source.find(entry.relativePath))
            keys.push_back({&entry.relativePath, nullptr, &entry});
    }

    std::vector<std::string_view> paths;
    paths.reserve(keys.size());
    for (const auto& key : keys)
        paths.emplace_back(*key.path);

    std::vector<Row> rows;
    rows.reserve(keys.size());
    for (std::size_t index : Text::finderOrder(paths))
        rows.push_back(makeRow(*keys[index].path, keys[index].source, keys[index].target));
    return Plan(sourceRoot, targetRoot, std::move(rows));
}

std::string destinationPath(std::string_view targetRoot, std::string_view relativePath) {
    const std::string root = ReferenceFormat::stripTrailingSlashes(targetRoot);
    const std::string relative = normalizeRelativePath(relativePath);
    return root == "/" ? "/" + relative : root + "/" + relative;
}

} // namespace veltrip::CompareSync
