#pragma once

#include "VeltripCore/CompareSync/CompareSyncEntry.h"

#include <string_view>
#include <vector>

namespace veltrip::CompareSync {

// The direct children of a folder, hidden ones included, in the file manager's order; nothing below
// them is listed. A symbolic link is a file entry with the link's own size and time, never what it
// points to. A child that cannot be examined is a file without size or time. A path that is not a
// folder, or a folder that cannot be listed, gives no entries.
std::vector<Entry> snapshot(std::string_view folder);

} // namespace veltrip::CompareSync
