#pragma once

#include "VeltripCore/Archives/EntryState.h"
#include "VeltripCore/Archives/Refusal.h"

#include <optional>
#include <string>

namespace veltrip::Archives {

// One top-level item of an archive in the extraction preview.
struct ExtractRow {
    std::string entryName; // as the archive's listing shows it
    // The name unzip gives it, which the temporary folder holds: the listed one without the control
    // characters unzip leaves out of names (or a file's ";1" version number). Empty when nothing is
    // left of it.
    std::string writtenName;
    // Where it lands, numbered where the policy or an earlier row asks; empty for a refused row.
    std::string destinationPath;
    EntryState state = EntryState::new_;
    bool willWrite = true;                         // false for a refused row and for a conflict under Skip
    std::optional<Refusal> refusal = std::nullopt; // exactly for a refused row
    // For a row refused for its compression: the method's name, which its reason names.
    std::string refusedMethod = {};

    bool operator==(const ExtractRow&) const = default;
};

} // namespace veltrip::Archives
