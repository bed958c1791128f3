/*
 * Fetches the os-release text and looks up single keys in it. systemText reads the first of two
 * files that opens, value scans the text line by line, and unquoted strips the quoting from a
 * matching line.
 */
#include "VeltripCore/Foundation/OsRelease.h"

#include "VeltripPlatform/FileRead.h"

namespace veltrip::OsRelease {

namespace {

std::string unquoted(std::string_view raw) {
    // The size check keeps a lone quote mark, which is both first and last character, from
    // counting as a pair.
    if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'')
        return std::string(raw.substr(1, raw.size() - 2));
    if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"')
        return std::string(raw);
    std::string value;
    const auto inner = raw.substr(1, raw.size() - 2);
    for (std::size_t at = 0; at < inner.size(); ++at) {
        // A backslash that ends the inner text has nothing to escape and is kept.
        if (inner[at] == '\\' && at + 1 < inner.size())
            ++at;
        value += inner[at];
    }
    return value;
}

} // namespace

std::optional<std::string> value(std::string_view text, std::string_view key) {
    std::optional<std::string> found;
    while (!text.empty()) {
        const auto end = text.find('\n');
        auto line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        // The equals sign must follow the key directly, so the key ID does not match ID_LIKE=x.
        if (line.starts_with(key) && line.substr(key.size()).starts_with('='))
            found = unquoted(line.substr(key.size() + 1)); // the last assignment wins, as in a shell
    }
    return found;
}

std::string systemText() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"})
        if (auto read = FileRead::whole(path); read.ok())
            return std::move(read.bytes);
    return {};
}

} // namespace veltrip::OsRelease
