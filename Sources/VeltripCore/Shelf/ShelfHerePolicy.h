#pragma once

#include <functional>
#include <optional>
#include <string>

// Where a Shelf transfer goes: the folder open in the front file-manager window, or nowhere.
namespace veltrip::ShelfHerePolicy {

struct Destination {
    std::string path; // without trailing "/"
    std::string displayName;

    Destination(std::string path, std::string displayName)
        : path(std::move(path)), displayName(std::move(displayName)) {}

    bool operator==(const Destination&) const = default;
};

// None unless the file manager is the active context and the path, trailing slashes stripped, is an
// existing folder. A blank display name falls back to the folder's own name.
std::optional<Destination> destination(bool finderIsActive, const std::optional<std::string>& path,
                                       const std::function<std::string(const std::string&)>& displayName,
                                       const std::function<bool(const std::string&)>& isDirectory);

bool canTransfer(long long itemCount, const std::optional<Destination>& destination);

} // namespace veltrip::ShelfHerePolicy
