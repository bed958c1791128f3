#pragma once

#include "VeltripCore/Archives/ZipEntry.h"

#include <string>
#include <vector>

// Whether an unpacked top-level item is whole: unzip writes what it can of a damaged archive and
// still says which items failed only in prose, so each item is judged against the listing.
namespace veltrip::ExtractedItemCheck {

// True when every listed entry placed under `topLevelName` (the name unzip wrote) stands in
// `tempDir` where unzip writes it, with the listed size and CRC-32: folders as folders, links by the
// text they hold, files by their content. No link is followed on the way down, so an entry behind a
// linked folder counts as missing; an entry whose size and CRC-32 are not known is never whole.
bool isComplete(const std::string& tempDir, const std::string& topLevelName,
                const std::vector<Archives::ZipEntry>& entries);

} // namespace veltrip::ExtractedItemCheck
