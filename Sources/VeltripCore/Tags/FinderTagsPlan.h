#pragma once

#include "VeltripCore/Tags/FinderTagsChange.h"
#include "VeltripCore/Tags/FinderTagsFileTags.h"

#include <cstddef>
#include <string>
#include <vector>

namespace veltrip::FinderTags {

// The preview of one tag operation over a set of files.
struct Plan {
    std::string opLabel;         // the operation's label, or "copy-merge" / "copy-replace"
    std::vector<Change> changes; // one per file, in the order given

    std::vector<std::string> changedPaths() const;
    std::size_t changedCount() const;
    std::size_t unchangedCount() const;
    // True when no file changes, also when there are no files.
    bool isEmpty() const;
    // Path and new names of every file that changes, in order: exactly what gets written.
    std::vector<FileTags> writes() const;
    // "finder tags: add changed=2 unchanged=1"
    std::string logLine() const;

    bool operator==(const Plan&) const = default;
};

} // namespace veltrip::FinderTags
