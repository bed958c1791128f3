#pragma once

#include "VeltripCore/Archives/EntryState.h"

#include <string>

namespace veltrip::Archives {

// One top-level item of an archive in the extraction preview.
struct ExtractRow {
    std::string entryName; // exactly as the archive lists it
    // Where it lands, numbered where the policy or an earlier row asks; empty for a refused row.
    std::string destinationPath;
    EntryState state = EntryState::new_;
    bool willWrite = true; // false for a refused row and for a conflict under Skip

    bool operator==(const ExtractRow&) const = default;
};

} // namespace veltrip::Archives
