#pragma once

#include "VeltripCore/SetupHealth/EntryRewrite.h"

#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// What bringing Veltrip's entries up to date with the running copy wrote again, or why it stopped.
struct EntryRefresh {
    std::optional<std::string> error;
    std::vector<EntryRewrite> rewritten;

    bool ok() const { return !error; }
    bool operator==(const EntryRefresh&) const = default;
};

} // namespace veltrip
