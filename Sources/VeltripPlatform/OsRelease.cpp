/*
 * Reads the system's name and version from the first os-release file that opens. The text is
 * walked line by line as views into it; each line is trimmed, split at its first equals sign and
 * its value unquoted. A field keeps its default unless a non-empty value replaces it.
 */
#include "VeltripPlatform/OsRelease.h"

#include <fstream>
#include <sstream>

namespace veltrip {

namespace {

// A value as the shell would read it: quotes removed, and inside double quotes a backslash keeps the
// next of $ " \ ` as it is.
std::string unquoted(std::string_view value) {
    std::string result;
    char quote = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
        } else if (c == quote) {
            quote = 0;
        } else if (c == '\\' && quote != '\'' && i + 1 < value.size() &&
                   std::string_view("$\"\\`").find(value[i + 1]) != std::string_view::npos) {
            // Inside double quotes A\"B gives A"B, while \n keeps its backslash because n is not
            // among the four characters.
            result += value[++i];
        } else {
            result += c;
        }
    }
    return result;
}

// Carriage returns are trimmed too, so a file with CRLF line ends gives the same values.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

OsRelease OsRelease::parse(std::string_view text) {
    OsRelease release;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = trimmed(text.substr(0, end));
        // The last line may lack a newline; emptying the view then ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const auto equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos)
            continue;
        const auto key = line.substr(0, equals);
        std::string value = unquoted(line.substr(equals + 1));
        // A repeated key ends up with its last non-empty value.
        if (key == "NAME" && !value.empty())
            release.name = std::move(value);
        else if (key == "VERSION_ID" && !value.empty())
            release.versionID = std::move(value);
    }
    return release;
}

OsRelease OsRelease::current() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream file(path);
        if (!file)
            continue;
        std::ostringstream text;
        text << file.rdbuf();
        return parse(text.str());
    }
    return {};
}

} // namespace veltrip
