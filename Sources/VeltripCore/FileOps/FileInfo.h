#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace veltrip {

// The facts one info block of a copied reference shows; the caller gathers them from the disk.
struct FileInfo {
    std::string path;
    std::optional<std::int64_t> byteSize;
    bool isDirectory = false;
    std::optional<std::string> modifiedString;
    std::optional<int> itemCount;

    bool operator==(const FileInfo&) const = default;
};

} // namespace veltrip
