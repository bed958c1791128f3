/*
 * Keeps comparison rows in a compact form and rebuilds a full Row on request. The relative paths
 * lie end to end in one string, and an entry's full path is dropped when it is just the root
 * joined with the relative path. Entries whose paths do not fit that pattern keep both in
 * ownPaths_. isJoined and joined must therefore describe the same form, or a row would come back
 * with another path than it went in with.
 */
#include "VeltripCore/CompareSync/CompareSyncRows.h"

#include "VeltripCore/CompareSync/CompareSync.h"

namespace veltrip::CompareSync {

namespace {

// Where a snapshot of the root puts an item with this path.
bool isJoined(std::string_view fullPath, std::string_view root, std::string_view relativePath) {
    // The root "/" already ends in the separator. For root "/A" and path "b/c" the length must be
    // 2 + 1 + 3 = 6, as in "/A/b/c"; the exact length leaves no room for anything between the
    // parts.
    const std::string_view separator = root == "/" ? "" : "/";
    return fullPath.size() == root.size() + separator.size() + relativePath.size() &&
           fullPath.starts_with(root) && fullPath.substr(root.size()).starts_with(separator) &&
           fullPath.ends_with(relativePath);
}

std::string joined(std::string_view root, std::string_view relativePath) {
    std::string path;
    path.reserve(root.size() + 1 + relativePath.size());
    if (root != "/")
        path.append(root);
    return path.append("/").append(relativePath);
}

} // namespace

Rows::Rows(std::string_view sourceRoot, std::string_view targetRoot)
    : sourceRoot_(sourceRoot), targetRoot_(targetRoot) {}

void Rows::reserve(std::size_t rows, std::size_t pathBytes) {
    records_.reserve(rows);
    paths_.reserve(pathBytes);
}

void Rows::append(std::string_view relativePath, const Entry* source, const Entry* target, RowState state,
                  Action action) {
    const std::string path = normalizeRelativePath(relativePath);
    Record record;
    record.source = itemFor(source, sourceRoot_, path);
    record.target = itemFor(target, targetRoot_, path);
    record.state = state;
    record.action = action;
    paths_.append(path);
    // Taken after the path is added, so it marks the end of this row's text and the start of the
    // next row's.
    record.pathEnd = paths_.size();
    records_.push_back(record);
}

void Rows::append(const Row& row) {
    append(row.relativePath, row.source ? &*row.source : nullptr, row.target ? &*row.target : nullptr,
           row.state, row.action);
}

// With "a" and "b/c" stored as "ab/c" the ends are 1 and 4, so row 1 starts at 1 and is 3 long.
// The view points into paths_, and a later append may leave it dangling.
std::string_view Rows::relativePath(std::size_t index) const {
    const std::size_t start = index == 0 ? 0 : records_[index - 1].pathEnd;
    return std::string_view(paths_).substr(start, records_[index].pathEnd - start);
}

Row Rows::operator[](std::size_t index) const {
    const Record& record = records_[index];
    const std::string_view path = relativePath(index);
    return Row(path, entryOf(record.source, sourceRoot_, path), entryOf(record.target, targetRoot_, path),
               record.state, record.action);
}

Rows::Item Rows::itemFor(const Entry* entry, std::string_view root, std::string_view relativePath) {
    Item item;
    if (entry == nullptr)
        return item;
    item.present = true;
    item.kind = static_cast<std::uint8_t>(entry->kind);
    // The flags keep an unknown size or time apart from a real value of 0.
    if (entry->byteSize) {
        item.hasSize = true;
        item.byteSize = *entry->byteSize;
    }
    if (entry->modifiedAt) {
        item.hasTime = true;
        item.modifiedAt = entry->modifiedAt->secondsSince2001;
    }
    if (entry->relativePath != relativePath || !isJoined(entry->fullPath, root, relativePath)) {
        // Holds the position of the first of two strings; entryOf reads them back in this order,
        // relative path and then full path.
        item.ownPaths = static_cast<std::uint32_t>(ownPaths_.size());
        ownPaths_.push_back(entry->relativePath);
        ownPaths_.push_back(entry->fullPath);
    }
    return item;
}

std::optional<Entry> Rows::entryOf(const Item& item, std::string_view root,
                                   std::string_view relativePath) const {
    if (!item.present)
        return std::nullopt;
    const std::optional<std::int64_t> byteSize =
        item.hasSize ? std::optional<std::int64_t>(item.byteSize) : std::nullopt;
    const std::optional<Date> modifiedAt =
        item.hasTime ? std::optional<Date>(Date{item.modifiedAt}) : std::nullopt;
    const auto kind = static_cast<EntryKind>(item.kind);
    if (item.ownPaths != derived)
        return Entry(ownPaths_[item.ownPaths], ownPaths_[item.ownPaths + 1], kind, byteSize, modifiedAt);
    return Entry(relativePath, joined(root, relativePath), kind, byteSize, modifiedAt);
}

} // namespace veltrip::CompareSync
