#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrip::Archives {

// One archive to create: what goes in and where the archive lands.
struct CompressPlan {
    std::vector<std::string> items; // cleaned and de-duplicated, in the caller's order
    std::string destinationDir;     // trailing "/" removed
    std::string archiveName;        // always ends in ".zip"
    std::string archivePath;        // destinationDir joined with archiveName

    CompressPlan() = default;
    CompressPlan(std::vector<std::string> items, std::string_view destinationDir, std::string archiveName,
                 std::string archivePath);

    int itemCount() const { return static_cast<int>(items.size()); }
    bool isEmpty() const { return items.empty(); }
    // "archives: compress 2 item(s) → Archive.zip"
    std::string logLine() const;

    bool operator==(const CompressPlan&) const = default;
};

} // namespace veltrip::Archives
