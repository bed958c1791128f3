#pragma once

#include "VeltripCore/Archives/ExtractMove.h"
#include "VeltripCore/Archives/ExtractRow.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltrip::Archives {

// What to do once the archive lies unpacked in the temporary folder.
struct ExtractExecution {
    std::string tempDir;        // trailing "/" removed
    std::string destinationDir; // trailing "/" removed
    std::vector<ExtractMove> moves;
    int skippedConflicts = 0;
    // The items not extracted, each with its reason: the plan's refused rows, and any row whose
    // name or destination fails the last check before moving.
    std::vector<ExtractRow> rejectedEntries;

    ExtractExecution() = default;
    ExtractExecution(std::string_view tempDir, std::string_view destinationDir,
                     std::vector<ExtractMove> moves, int skippedConflicts,
                     std::vector<ExtractRow> rejectedEntries);

    int moveCount() const { return static_cast<int>(moves.size()); }
    int replaceCount() const;
    bool isEmpty() const { return moves.empty(); }
    // "archives: extract-exec moves=2 replace=1 skip=0 rejected=1"
    std::string logLine() const;

    bool operator==(const ExtractExecution&) const = default;
};

} // namespace veltrip::Archives
