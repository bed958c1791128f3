#pragma once

#include "VeltripCore/Rename/BatchRename.h"

#include <string>
#include <vector>

// What the rename windows need to know about each item: whether it exists, whether it is a folder,
// and the day the date mode puts in front of its name.
namespace veltrip::BatchRenameSourceReader {

enum class DaySource { photoTaken, fileModified };

// One source per path, in order. A file's day is when its photo was taken, when asked and known,
// else the day it was last modified; a folder's is always its modification day. The items are read
// in parallel.
std::vector<BatchRename::Source> read(const std::vector<std::string>& paths, DaySource daySource);
// Existence and kind only.
BatchRename::Source readWithoutDay(const std::string& path);

} // namespace veltrip::BatchRenameSourceReader
