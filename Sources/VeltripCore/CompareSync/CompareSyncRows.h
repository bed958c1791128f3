#pragma once

#include "VeltripCore/CompareSync/CompareSyncAction.h"
#include "VeltripCore/CompareSync/CompareSyncEntry.h"
#include "VeltripCore/CompareSync/CompareSyncRow.h"
#include "VeltripCore/CompareSync/CompareSyncRowState.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrip::CompareSync {

// The rows of a plan, held compactly so that a comparison of a million items stays small while the
// next one is made: every row's path in one buffer, each side's item as its kind, size and time. An
// item's full path is its side's root and the row's path joined, as a snapshot of that root gives it;
// only an item whose paths are not so derived keeps its own. A row is handed out as a `Row` value,
// made when it is asked for.
class Rows {
public:
    class Iterator {
    public:
        Iterator(const Rows* rows, std::size_t index) : rows_(rows), index_(index) {}

        Row operator*() const { return (*rows_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const Rows* rows_ = nullptr;
        std::size_t index_ = 0;
    };

    Rows() = default;
    // The roots as the plan keeps them, trailing "/" removed.
    Rows(std::string_view sourceRoot, std::string_view targetRoot);

    void reserve(std::size_t rows, std::size_t pathBytes);
    // A row for the path (normalised here) with the item of each side that has one.
    void append(std::string_view relativePath, const Entry* source, const Entry* target, RowState state,
                Action action);
    void append(const Row& row);

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    Row operator[](std::size_t index) const;
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, records_.size()); }

    // Parts of a row, without making it.
    std::string_view relativePath(std::size_t index) const;
    RowState state(std::size_t index) const { return records_[index].state; }
    Action action(std::size_t index) const { return records_[index].action; }
    bool hasSource(std::size_t index) const { return records_[index].source.present; }

    bool operator==(const Rows&) const = default;

private:
    static constexpr std::uint32_t derived = UINT32_MAX;

    // One side's item of a row; all zero when the side has none.
    struct Item {
        double modifiedAt = 0;            // seconds since 2001, when `hasTime`
        std::int64_t byteSize = 0;        // when `hasSize`
        std::uint32_t ownPaths = derived; // its relative and full path in `ownPaths_`, when not derived
        std::uint8_t kind = 0;            // an `EntryKind`, in a byte
        bool present = false;
        bool hasSize = false;
        bool hasTime = false;

        bool operator==(const Item&) const = default;
    };

    struct Record {
        std::size_t pathEnd = 0; // the row's path ends here in `paths_`, where the one before ends it starts
        Item source;
        Item target;
        RowState state = RowState::same;
        Action action = Action::none;

        bool operator==(const Record&) const = default;
    };

    Item itemFor(const Entry* entry, std::string_view root, std::string_view relativePath);
    std::optional<Entry> entryOf(const Item& item, std::string_view root,
                                 std::string_view relativePath) const;

    std::string sourceRoot_;
    std::string targetRoot_;
    std::string paths_;
    std::vector<Record> records_;
    std::vector<std::string> ownPaths_;
};

} // namespace veltrip::CompareSync
