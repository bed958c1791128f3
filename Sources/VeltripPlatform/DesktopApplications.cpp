/*
 * Finds which application opens a MIME type by default and what to call it. `defaultHandlerName`
 * chains the steps: `defaultHandler` asks xdg-mime for a desktop file ID, `entryPath` looks that
 * ID up in the application folders, and `entryName` takes the name from the file's text. A step
 * that finds nothing returns nullopt. No result is kept between calls, so each lookup reads the
 * environment and the files again.
 */
#include "VeltripPlatform/DesktopApplications.h"

#include "VeltripPlatform/ChildProcess.h"
#include "VeltripPlatform/ProcessStarter.h"
#include "VeltripPlatform/XdgPaths.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace veltrip::DesktopApplications {

namespace {

// Empty parts are dropped, so "a::b" gives "a" and "b" and an empty text gives no parts. Callers
// rely on this when they call `front()` on a part unchecked.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    while (true) {
        const auto end = text.find(separator);
        if (!text.substr(0, end).empty())
            parts.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return parts;
        text.remove_prefix(end + 1);
    }
}

std::optional<std::string> programOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    // The fallback list serves only an unset PATH; one set to an empty text yields no folders.
    // Relative entries are skipped.
    for (const auto& folder : split(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin", ':')) {
        const std::string candidate = folder + "/" + name;
        if (folder.front() == '/' && ProcessStarter::isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::vector<std::string> applicationFolders() {
    // Order is precedence: `entryPath` takes the first match, so an entry in the user's data
    // folder hides one with the same ID further down.
    std::vector<std::string> folders{XdgPaths::dataHome() + "/applications"};
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string list = dirs != nullptr && *dirs != 0 ? dirs : "/usr/local/share:/usr/share";
    for (const auto& folder : split(list, ':')) {
        if (folder.front() == '/')
            folders.push_back(folder + "/applications");
    }
    return folders;
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// `rest` of an ID under `folder`: the file itself, or a subfolder named up to one of its dashes.
std::optional<std::string> findUnder(const std::string& folder, std::string_view rest) {
    const std::string direct = folder + "/" + std::string(rest);
    if (isRegularFile(direct))
        return direct;
    // With no direct file, "a-b-c.desktop" is tried as "b-c.desktop" in "a", then as "c.desktop"
    // in "a-b". A subfolder without a match doesn't end the search, and `rest` shrinks at each
    // level, so the recursion ends.
    for (auto dash = rest.find('-'); dash != std::string_view::npos; dash = rest.find('-', dash + 1)) {
        const std::string subfolder = folder + "/" + std::string(rest.substr(0, dash));
        if (dash == 0 || !isFolder(subfolder))
            continue;
        if (auto found = findUnder(subfolder, rest.substr(dash + 1)))
            return found;
    }
    return std::nullopt;
}

std::string unescaped(std::string_view value) {
    std::string result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and stays as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            result += ' ';
            break;
        case 'n':
            result += '\n';
            break;
        case 't':
            result += '\t';
            break;
        case 'r':
            result += '\r';
            break;
        // Covers the escaped backslash; an unknown escape loses its backslash and keeps its
        // character.
        default:
            result += value[i];
        }
    }
    return result;
}

// The result is a view into `text`, which must outlive it.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

std::optional<std::string> defaultHandler(const std::string& mimeType) {
    const auto xdgMime = programOnPath("xdg-mime");
    if (!xdgMime)
        return std::nullopt;
    ChildProcess::Options options;
    options.captureOutput = true;
    // Blocks until xdg-mime exits, as no cancel check is set.
    const auto result = ChildProcess::run(*xdgMime, {"query", "default", mimeType}, options);
    if (!result.started() || result.exitStatus != 0)
        return std::nullopt;
    // The first ID when a list comes back.
    for (const auto& line : split(result.standardOutput, '\n')) {
        for (const auto& id : split(line, ';')) {
            const auto name = trimmed(id);
            if (!name.empty() && name.find('/') == std::string_view::npos)
                return std::string(name);
        }
    }
    return std::nullopt;
}

std::optional<std::string> entryPath(std::string_view desktopFileID) {
    if (desktopFileID.empty() || desktopFileID.find('/') != std::string_view::npos)
        return std::nullopt;
    for (const auto& folder : applicationFolders()) {
        if (auto found = findUnder(folder, desktopFileID))
            return found;
    }
    return std::nullopt;
}

std::optional<std::string> entryName(std::string_view desktopFileText) {
    bool inEntry = false;
    for (const auto& rawLine : split(desktopFileText, '\n')) {
        const auto line = trimmed(rawLine);
        if (line.empty() || line.front() == '#')
            continue;
        // Other groups can have a Name of their own, so keys count only while the main group is
        // open.
        if (line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        // The whole key must match, which passes over translated names such as "Name[de]".
        if (!inEntry || equals == std::string_view::npos || trimmed(line.substr(0, equals)) != "Name")
            continue;
        // Trimming comes before unescaping, so a space written as "\s" at either end survives.
        auto name = unescaped(trimmed(line.substr(equals + 1)));
        if (!name.empty())
            return name;
    }
    return std::nullopt;
}

std::optional<std::string> defaultHandlerName(const std::string& mimeType) {
    const auto id = defaultHandler(mimeType);
    if (!id)
        return std::nullopt;
    const auto path = entryPath(*id);
    if (!path)
        return std::nullopt;
    std::ifstream file(*path);
    std::ostringstream text;
    text << file.rdbuf();
    // A file that can't be opened reads as empty text, and so ends at the ID below.
    if (auto name = entryName(text.str()))
        return name;
    constexpr std::string_view suffix = ".desktop";
    std::string stem = *id;
    // "viewer.desktop" becomes "viewer"; an ID that is only the suffix is left whole, so the name
    // is never empty.
    if (stem.size() > suffix.size() && stem.ends_with(suffix))
        stem.resize(stem.size() - suffix.size());
    return stem;
}

} // namespace veltrip::DesktopApplications
