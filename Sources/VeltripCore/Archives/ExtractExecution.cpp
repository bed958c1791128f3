/*
 * Holds the moves that follow unpacking and summarises them for the log. Both folders lose their
 * trailing slashes on construction, while the moves and rejected rows are taken over as given.
 */
#include "VeltripCore/Archives/ExtractExecution.h"

#include "VeltripCore/References/ReferenceFormat.h"

#include <algorithm>

namespace veltrip::Archives {

ExtractExecution::ExtractExecution(std::string_view tempDir, std::string_view destinationDir,
                                   std::vector<ExtractMove> moves, int skippedConflicts,
                                   std::vector<ExtractRow> rejectedEntries)
    : tempDir(ReferenceFormat::stripTrailingSlashes(tempDir)),
      destinationDir(ReferenceFormat::stripTrailingSlashes(destinationDir)), moves(std::move(moves)),
      skippedConflicts(skippedConflicts), rejectedEntries(std::move(rejectedEntries)) {}

// Counted from the moves on each call, so it stays right if moves is edited later.
int ExtractExecution::replaceCount() const {
    return static_cast<int>(std::count_if(moves.begin(), moves.end(),
                                          [](const ExtractMove& move) { return move.trashExistingFirst; }));
}

// Skipped conflicts are a stored number because they have no move to count; rejected items are
// counted from their rows.
std::string ExtractExecution::logLine() const {
    return "archives: extract-exec moves=" + std::to_string(moveCount()) +
           " replace=" + std::to_string(replaceCount()) + " skip=" + std::to_string(skippedConflicts) +
           " rejected=" + std::to_string(rejectedEntries.size());
}

} // namespace veltrip::Archives
