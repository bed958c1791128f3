/*
 * Manages the desktop entry that starts the program at login: writes it, removes it, reports its
 * status and refreshes it when it names another copy. Status and refresh share one path: the
 * file's text is parsed into keys, the switch-off keys are checked, and the program is taken from
 * the Exec line. The file itself is the only state, read anew on each call, so edits made by the
 * user or the desktop are seen.
 */
#include "VeltripCore/SetupHealth/AutostartEntry.h"

#include "VeltripCore/SetupHealth/DesktopEntryExec.h"
#include "VeltripPlatform/FileRead.h"
#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/ProcessStarter.h"
#include "VeltripPlatform/XdgPaths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unistd.h>

namespace veltrip::AutostartEntry {

namespace {

std::string_view trimmedBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // A trailing carriage return is dropped as well, so files with CRLF line ends parse alike.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

using DesktopEntryKeys = std::map<std::string, std::string, std::less<>>;

// The keys of the [Desktop Entry] group; the first of a repeated key counts.
DesktopEntryKeys desktopEntryKeys(std::string_view text) {
    DesktopEntryKeys keys;
    bool inGroup = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        // On a last line without a newline, `end` is npos and `substr` takes the whole rest.
        const auto line = trimmedBlanks(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Any other header switches collecting off, so an Exec in a desktop action group
            // cannot replace the main one.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        // Splits at the first equals sign, so a value may hold more of them; `emplace` leaves a
        // key already present untouched.
        if (inGroup && equals != std::string_view::npos)
            keys.emplace(std::string(trimmedBlanks(line.substr(0, equals))),
                         std::string(trimmedBlanks(line.substr(equals + 1))));
    }
    return keys;
}

// A bare program name is looked up on PATH, as the session's launcher does.
bool programRuns(const std::string& program, const std::function<bool(const std::string&)>& isExecutable) {
    // With a slash it is a path and PATH plays no part.
    if (program.find('/') != std::string::npos)
        return isExecutable(program);
    const char* searchPath = std::getenv("PATH");
    std::string_view folders = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = folders.find(':');
        const auto folder = folders.substr(0, colon);
        // Empty PATH elements are skipped: "/usr/bin::/bin" tries only the two named folders.
        if (!folder.empty() && isExecutable(std::string(folder) + "/" + program))
            return true;
        if (colon == std::string_view::npos)
            return false;
        folders.remove_prefix(colon + 1);
    }
}

bool isSwitchedOff(const DesktopEntryKeys& keys) {
    const auto is = [&](std::string_view key, std::string_view expected) {
        const auto found = keys.find(key);
        return found != keys.end() && found->second == expected;
    };
    // Either key alone switches the entry off. The comparison is exact, so "True" does not count
    // as "true".
    return is("Hidden", "true") || is("X-GNOME-Autostart-enabled", "false");
}

// The program the Exec line starts, as written: a path, or a bare name for PATH.
std::optional<std::string> startedProgram(const DesktopEntryKeys& keys) {
    const auto exec = keys.find("Exec");
    if (exec == keys.end())
        return std::nullopt;
    auto arguments = DesktopEntryExec::split(exec->second);
    if (arguments.empty() || arguments.front().empty())
        return std::nullopt;
    return std::move(arguments.front());
}

} // namespace

std::string folder() {
    return XdgPaths::configHome() + "/autostart";
}

std::string path() {
    return folder() + "/com.olvane.veltrip.desktop";
}

// Writes the enabled key as true and no Hidden key, so a fresh entry passes `isSwitchedOff`.
std::string contents(const std::string& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Veltrip\n"
           "Comment=The Shelf, destinations and file tools for your file manager\n"
           "Exec=" +
           DesktopEntryExec::quoted({program}) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

LaunchAtLoginStatus statusOf(std::string_view text,
                             const std::function<bool(const std::string&)>& isExecutable) {
    const auto keys = desktopEntryKeys(text);
    // Checked before the program, so a switched-off entry counts as not registered even when its
    // Exec line is missing or names a program that is gone.
    if (isSwitchedOff(keys))
        return LaunchAtLoginStatus::notRegistered;
    const auto program = startedProgram(keys);
    if (!program)
        return LaunchAtLoginStatus::unknown;
    return programRuns(*program, isExecutable) ? LaunchAtLoginStatus::enabled : LaunchAtLoginStatus::notFound;
}

LaunchAtLoginStatus status() {
    const auto read = FileRead::whole(path());
    // No file simply means autostart is off; a file that exists but cannot be read leaves the
    // answer open.
    if (read.missing())
        return LaunchAtLoginStatus::notRegistered;
    if (!read.ok())
        return LaunchAtLoginStatus::unknown;
    return statusOf(read.bytes, ProcessStarter::isExecutableFile);
}

std::optional<std::string> enable(const std::string& program) {
    // The folder has to exist before the file can be written into it; it may be absent in a new
    // profile.
    if (const auto made = FileWrite::makeFolders(folder(), 0700); !made.ok)
        return made.error;
    // Replaces the whole entry, so keys the user added or switched off are lost.
    if (const auto written = FileWrite::atomically(path(), contents(program), 0644); !written.ok)
        return written.error;
    return std::nullopt;
}

std::optional<std::string> disable() {
    // ENOENT and ENOTDIR mean there is no entry at that path, which is the wanted result, so
    // disabling twice succeeds.
    if (::unlink(path().c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
        return std::string(std::strerror(errno));
    return std::nullopt;
}

EntryRefresh refresh(const std::string& program, EntryProgram::OtherCopies otherCopies) {
    const auto read = FileRead::whole(path());
    // A missing entry is left missing: refreshing never turns autostart on.
    if (!read.ok())
        return {};
    const auto keys = desktopEntryKeys(read.bytes);
    const auto named = startedProgram(keys);
    // Rewriting a switched-off entry would turn it on again, because `contents` writes it as
    // enabled.
    if (isSwitchedOff(keys) || !named)
        return {};
    // A bare name is resolved through PATH first, so that a path is compared with `program`; a
    // name found nowhere counts as gone.
    const auto found = named->find('/') == std::string::npos ? ProcessStarter::findOnPath(*named) : named;
    const auto standing = found ? EntryProgram::standingOf(*found, program) : EntryProgram::Standing::gone;
    // An entry of this copy is left as the user may have edited it.
    if (standing == EntryProgram::Standing::ours || !EntryProgram::rewrittenAtStart(standing, otherCopies))
        return {};
    if (auto error = enable(program))
        return {path() + ": " + *error, {}};
    // Reports the program as the old Exec line had it, taken before `enable` overwrote the file.
    return {std::nullopt, {{path(), standing, *named}}};
}

} // namespace veltrip::AutostartEntry
