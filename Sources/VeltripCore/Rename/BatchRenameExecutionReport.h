#pragma once

#include <optional>
#include <string>

namespace veltrip {

// What became of one requested rename.
struct BatchRenameExecutionReport {
    std::string source;
    std::string destination;
    // Only when the item now stands at the destination.
    bool completed = false;
    // None when completed; otherwise why not.
    std::optional<std::string> error;

    bool operator==(const BatchRenameExecutionReport&) const = default;
};

} // namespace veltrip
