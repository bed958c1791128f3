#pragma once

#include "VeltripCore/CompareSync/CompareSyncEntry.h"
#include "VeltripCore/CompareSync/CompareSyncPlan.h"

#include <string>
#include <string_view>
#include <vector>

// The planner behind Compare Folders: compares the snapshots of a source and a target folder and
// derives the one-way sync that copies what the target lacks and updates what changed. It reads no
// file and never deletes: an item only in the target is reported as missing and left alone.
namespace veltrip::CompareSync {

// Leading "/" removed, trailing "/" removed while more than one character remains. White space is
// part of a name on disk and stays, as do doubled separators and dot segments.
std::string normalizeRelativePath(std::string_view path);

// One row per relative path of either side, in the file manager's order. Relative paths are keys
// compared byte for byte, as the file system tells names apart: letter case, surrounding blanks and
// the Unicode form of a name all make separate rows. An empty path (the root) is ignored, and of two
// entries of one side with the same path the first is used. The rows keep what they need of each
// entry, not the entry: a caller done with its snapshots moves them in, and they go once the plan is made.
Plan plan(std::string_view sourceRoot, std::string_view targetRoot, std::vector<Entry> sourceEntries,
          std::vector<Entry> targetEntries);

// Where a relative path lies under the target folder: "/" and "/Volumes/B//" both take the path
// directly below them.
std::string destinationPath(std::string_view targetRoot, std::string_view relativePath);

} // namespace veltrip::CompareSync
