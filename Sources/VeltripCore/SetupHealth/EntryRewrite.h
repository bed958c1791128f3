#pragma once

#include "VeltripCore/SetupHealth/EntryProgram.h"

#include <string>

namespace veltrip {

// One entry the start wrote again for the running copy, for the log.
struct EntryRewrite {
    std::string path;                // the entry's file
    EntryProgram::Standing standing; // what the program it ran was to the running copy
    std::string former;              // that program

    bool operator==(const EntryRewrite&) const = default;
};

} // namespace veltrip
