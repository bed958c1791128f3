#pragma once

#include <string>

namespace veltrip::Archives {

// One top-level item to bring from the temporary folder into the destination after unpacking.
struct ExtractMove {
    std::string entryName;           // the top-level name as the archive lists it
    std::string tempSource;          // the temporary folder joined with the name unzip gave it
    std::string destinationPath;     // the row's destination
    bool trashExistingFirst = false; // a conflict under Replace: the existing item goes to the Trash first

    bool operator==(const ExtractMove&) const = default;
};

} // namespace veltrip::Archives
