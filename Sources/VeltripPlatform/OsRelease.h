#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrip {

// The running system as its os-release file names it.
struct OsRelease {
    // NAME, "Linux" when the file gives none.
    std::string name = "Linux";
    // VERSION_ID; none on systems without version numbers (rolling releases) or without the file.
    std::optional<std::string> versionID;

    // The file's text: one KEY=value a line, the value possibly quoted with shell escapes.
    static OsRelease parse(std::string_view text);
    // /etc/os-release, else /usr/lib/os-release; the defaults when neither can be read.
    static OsRelease current();

    bool operator==(const OsRelease&) const = default;
};

} // namespace veltrip
