#pragma once

#include "VeltripCore/Archives/ExtractMove.h"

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
    std::vector<std::string> rejectedEntries; // unsafe top-level names, exactly as listed

    ExtractExecution() = default;
    ExtractExecution(std::string_view tempDir, std::string_view destinationDir,
                     std::vector<ExtractMove> moves, int skippedConflicts,
                     std::vector<std::string> rejectedEntries);

    int moveCount() const { return static_cast<int>(moves.size()); }
    int replaceCount() const;
    bool isEmpty() const { return moves.empty(); }
    // "archives: extract-exec moves=2 replace=1 skip=0 rejected=1"
    std::string logLine() const;

    bool operator==(const ExtractExecution&) const = default;
};

} // namespace veltrip::Archives
