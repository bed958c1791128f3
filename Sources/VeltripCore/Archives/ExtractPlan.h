#pragma once

#include "VeltripCore/Archives/ExtractPolicy.h"
#include "VeltripCore/Archives/ExtractRow.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltrip::Archives {

// The extraction preview: one row per distinct top-level name, in first-seen order.
struct ExtractPlan {
    std::string archivePath;    // trailing "/" removed
    std::string destinationDir; // trailing "/" removed
    ExtractPolicy policy = ExtractPolicy::keepBoth;
    std::vector<ExtractRow> rows;

    ExtractPlan() = default;
    ExtractPlan(std::string_view archivePath, std::string_view destinationDir, ExtractPolicy policy,
                std::vector<ExtractRow> rows);

    int conflictCount() const;
    int writeCount() const;
    int refusedCount() const;
    // Conflicts left where they are under Skip.
    int skipCount() const;
    bool hasConflicts() const { return conflictCount() > 0; }
    bool isEmpty() const { return rows.empty(); }
    // "archives: extract 3 entry(s) conflicts=1 policy=keepBoth"
    std::string logLine() const;

    bool operator==(const ExtractPlan&) const = default;
};

} // namespace veltrip::Archives
