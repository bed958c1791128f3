#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace veltrip {

// The room left on the volume that holds a path, as a writer without special rights sees it (the
// blocks kept back for the system administrator do not count).
struct VolumeSpace {
    std::uint64_t available = 0; // bytes
    std::uint64_t blockSize = 0; // the unit the volume allocates in

    // None when the volume cannot be asked, or does not say how large it is.
    static std::optional<VolumeSpace> of(const std::string& path);

    bool operator==(const VolumeSpace&) const = default;
};

} // namespace veltrip
