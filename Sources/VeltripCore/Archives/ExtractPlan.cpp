/*
 * Holds the extraction preview and derives its totals from the rows. Nothing is cached, so each
 * count scans the rows again and follows any change to them.
 */
#include "VeltripCore/Archives/ExtractPlan.h"

#include "VeltripCore/References/ReferenceFormat.h"

#include <algorithm>

namespace veltrip::Archives {

ExtractPlan::ExtractPlan(std::string_view archivePath, std::string_view destinationDir, ExtractPolicy policy,
                         std::vector<ExtractRow> rows)
    : archivePath(ReferenceFormat::stripTrailingSlashes(archivePath)),
      destinationDir(ReferenceFormat::stripTrailingSlashes(destinationDir)), policy(policy),
      rows(std::move(rows)) {}

// Counts conflicts whether or not they will be written, so this overlaps writeCount and skipCount.
int ExtractPlan::conflictCount() const {
    return static_cast<int>(std::count_if(
        rows.begin(), rows.end(), [](const ExtractRow& row) { return row.state == EntryState::conflict; }));
}

int ExtractPlan::writeCount() const {
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [](const ExtractRow& row) { return row.willWrite; }));
}

int ExtractPlan::refusedCount() const {
    return static_cast<int>(std::count_if(
        rows.begin(), rows.end(), [](const ExtractRow& row) { return row.state == EntryState::refused; }));
}

// The state test is needed because refused rows do not write either. With one new row, one
// conflict under Skip and one refused row, conflictCount, writeCount, refusedCount and skipCount
// are each 1.
int ExtractPlan::skipCount() const {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const ExtractRow& row) {
        return row.state == EntryState::conflict && !row.willWrite;
    }));
}

// The entry total includes refused rows, which the line does not report separately.
std::string ExtractPlan::logLine() const {
    return "archives: extract " + std::to_string(rows.size()) +
           " entry(s) conflicts=" + std::to_string(conflictCount()) +
           " policy=" + std::string(toString(policy));
}

} // namespace veltrip::Archives
