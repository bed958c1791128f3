#pragma once

#include <optional>
#include <string>

namespace veltrip::Archives {

// One entry of an archive as extraction plans with it: the name the listing shows, and where and as
// what unzip writes it.
struct ZipEntry {
    enum class Kind { file, folder, link };

    std::string name; // as the one-name-per-line listing gives it: a control character as "^J"
    // Where unzip writes it below the folder it unpacks into (`Archives::placedPath`): "/"-separated,
    // no "/" at either end; empty when unzip writes nothing for it.
    std::string placedPath;
    Kind kind = Kind::file;
    bool encrypted = false;
    std::optional<std::string> linkTarget = std::nullopt; // what a link holds, when known

    bool operator==(const ZipEntry&) const = default;
};

} // namespace veltrip::Archives
