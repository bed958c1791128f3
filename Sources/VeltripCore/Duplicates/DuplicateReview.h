#pragma once

#include "VeltripCore/Duplicates/DuplicateScan.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the Find Duplicates window shows for a set of duplicate groups: a header row per group, then
// its files marked keep or trash, and a one-line summary.
namespace veltrip::DuplicateReview {

enum class Disposition { none, keep, trash };

struct Row {
    bool isHeader = false;
    std::string title; // "{n} copies · {size} each", or the file's name
    // "reclaim {size}" (or that nothing can be, every copy having other names), or the folder holding
    // the file.
    std::string detail;
    Disposition disposition = Disposition::none;
    std::string path; // empty for headers

    bool operator==(const Row&) const = default;
};

struct Model {
    std::vector<Row> rows;
    std::string summary;
    std::int64_t groupCount = 0;
    std::int64_t duplicateCount = 0; // files the clean-up would trash
    std::int64_t reclaimableBytes = 0;

    bool isEmpty() const { return rows.empty(); }

    bool operator==(const Model&) const = default;
};

Model model(const std::vector<DuplicateScan::Group>& groups);

// The note shown after a clean-up that spared `keptCount` files; none when it spared nothing.
std::optional<std::string> cleanupKeptNote(std::int64_t keptCount);

} // namespace veltrip::DuplicateReview
