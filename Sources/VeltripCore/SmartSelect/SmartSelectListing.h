#pragma once

#include "VeltripCore/SmartSelect/SmartSelectSource.h"
#include "VeltripPlatform/TagStore.h"

#include <string>
#include <vector>

// What Select Matching and Tidy Folder read from the disk: a folder's listing and the facts of
// each item. Nothing is cached; every call reads afresh.
namespace veltrip::SmartSelectListing {

// The paths of the folder's direct children, hidden ones included, subfolders not entered, in
// the file manager's order (digits by value). Empty when the folder cannot be listed.
std::vector<std::string> immediateChildren(const std::string& folder);

// One item's facts. Whether it exists and is a folder follows a symbolic link; its size and date
// describe the item at the path itself. A folder has no size. Tags are sorted by byte order; a
// fact that cannot be read is absent, and the item is never dropped.
SmartSelect::Source source(const std::string& path, const TagStore& tags);
// The same facts without the tags, which Tidy Folder does not sort by: one read of the item, not two.
SmartSelect::Source facts(const std::string& path);

} // namespace veltrip::SmartSelectListing
