#pragma once

#include <optional>
#include <string>

namespace veltrip {

// What became of one planned image operation.
struct ImageToolsExecutionReport {
    std::string source;
    // The planned output path, whether or not a file was written there.
    std::string destination;
    // Only when the new image stands at the destination.
    bool completed = false;
    // None when completed; otherwise why not.
    std::optional<std::string> error;

    bool operator==(const ImageToolsExecutionReport&) const = default;
};

} // namespace veltrip
