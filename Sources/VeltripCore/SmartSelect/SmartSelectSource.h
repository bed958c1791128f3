#pragma once

#include "VeltripCore/Foundation/Date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrip::SmartSelect {

// The facts of one item, as the app read them: what the matcher and the tidy planner decide on.
struct Source {
    std::string path; // trailing "/" removed ("/" stays "/")
    bool exists = false;
    bool isDirectory = false;
    std::optional<std::int64_t> byteSize; // none when unavailable
    std::optional<Date> modifiedAt;       // content modification time; none when unavailable
    std::vector<std::string> tagNames;

    Source(std::string_view path, bool exists, bool isDirectory, std::optional<std::int64_t> byteSize,
           std::optional<Date> modifiedAt, std::vector<std::string> tagNames);

    bool operator==(const Source&) const = default;
};

} // namespace veltrip::SmartSelect
