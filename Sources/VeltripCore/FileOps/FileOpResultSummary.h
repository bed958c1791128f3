#pragma once

#include "VeltripCore/FileOps/FileOpReport.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltrip {

// What the result notice says after a file job: a title such as "Copy complete", the counts (led by
// the first failure's text when something failed) and the class of symbol to show.
struct FileOpResultSummary {
    enum class Symbol { success, warning, cancelled, noChange };

    std::string title;
    std::string detail;
    Symbol symbol = Symbol::noChange;

    // `kind` is the job's kind word ("move", "copyHere", "trash", "undo", …; "undoMove", "undoCopy"
    // and "undoTrash" name what an undo undid); the reports are in the order the job produced them.
    FileOpResultSummary(std::string_view kind, const std::vector<FileOpExecutor::FileOpReport>& reports);

    bool operator==(const FileOpResultSummary&) const = default;
};

} // namespace veltrip
