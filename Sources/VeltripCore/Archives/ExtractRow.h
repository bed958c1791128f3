#pragma once

#include "VeltripCore/Archives/EntryState.h"

#include <string>

namespace veltrip::Archives {

// One top-level item of an archive in the extraction preview.
struct ExtractRow {
    std::string entryName;       // exactly as the archive lists it
    std::string destinationPath; // where it lands, numbered where the policy or an earlier row asks
    EntryState state = EntryState::new_;
    bool willWrite = true; // false only for a conflict under Skip

    bool operator==(const ExtractRow&) const = default;
};

} // namespace veltrip::Archives
