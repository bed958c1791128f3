#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace veltrip::FileOpExecutor {

// One progress report of a file job, for the progress panel.
struct Progress {
    enum class Phase { preparing, running, cancelling, finished };

    Phase phase = Phase::preparing;
    int completedItems = 0;
    int totalItems = 0;
    std::optional<std::int64_t> completedBytes; // none when there is no byte total
    std::optional<std::int64_t> totalBytes;     // none when no item's size is known
    std::optional<std::string> currentSource;   // the item being worked on or next in line
    std::optional<std::string> currentDestination;

    // Bytes when a byte total is known, else items; always within 0…1.
    double fractionDone() const;

    bool operator==(const Progress&) const = default;
};

} // namespace veltrip::FileOpExecutor
