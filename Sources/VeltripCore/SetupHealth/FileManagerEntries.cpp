/*
 * Installs, lists, refreshes and removes the menu entries, all by walking the one table that
 * places() builds. Nothing is remembered between calls: each one reads the files again, knows ours
 * by the marker in their text, and has programOf() read back the program they run for EntryProgram
 * to judge. Thunar is the exception throughout, because its single file also holds the user's
 * actions: there only our block is cut out or put in, where the other entries are whole files.
 * Work stops at the first write or removal that fails, and what was done before it stays done.
 */
#include "VeltripCore/SetupHealth/FileManagerEntries.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/SetupHealth/DesktopEntryExec.h"
#include "VeltripCore/SetupHealth/FileManagerEntryTemplates.h"
#include "VeltripPlatform/FileRead.h"
#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/ProcessStarter.h"
#include "VeltripPlatform/XdgPaths.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip::FileManagerEntries {

namespace {

using Text::blanksTrimmed;
using Text::lines;

// An installed entry must hold this text to be found again: listing(), refresh() and uninstall()
// pass over a file without it.
constexpr std::string_view marker = SharedPaths::extensionBundleID;
constexpr std::string_view thunarTemplate = "thunar/veltrip-action.xml";

struct Place {
    FileManagerKind fileManager;
    std::string_view templateName;
    std::string path;
    mode_t mode;
    // Its file manager runs it only when it is marked executable.
    bool mustBeExecutable;
};

// The order here is the order of listing and installing. The template names are also keys:
// programOf() picks the syntax to read by them, so a renamed template must be renamed there too.
std::vector<Place> places() {
    using enum FileManagerKind;
    const auto data = XdgPaths::dataHome();
    const auto config = XdgPaths::configHome();
    return {
        {gnomeFiles, "nautilus/Veltrip", data + "/nautilus/scripts/Veltrip", 0755, true},
        {nemo, "nemo/veltrip.nemo_action", data + "/nemo/actions/veltrip.nemo_action", 0644, false},
        {nemo, "nemo/veltrip-background.nemo_action", data + "/nemo/actions/veltrip-background.nemo_action",
         0644, false},
        {dolphin, "dolphin/veltrip.desktop", data + "/kio/servicemenus/veltrip.desktop", 0755, true},
        {thunar, thunarTemplate, config + "/Thunar/uca.xml", 0644, false},
        // Caja runs GNOME Files' scripts as they are: it hands them the same NAUTILUS_SCRIPT_* variables.
        {caja, "nautilus/Veltrip", config + "/caja/scripts/Veltrip", 0755, true},
    };
}

std::string iconPath() {
    return XdgPaths::dataHome() + "/icons/hicolor/scalable/apps/veltrip-shelf.svg";
}

// "&amp;" has to be replaced last. "&amp;lt;" stands for the text "&lt;"; with the ampersand done
// first, the next replacement would turn it into "<".
std::string xmlUnescaped(std::string_view text) {
    std::string out(text);
    for (const auto& [entity, character] : {std::pair<std::string_view, std::string_view>{"&lt;", "<"},
                                            {"&gt;", ">"},
                                            {"&quot;", "\""},
                                            {"&apos;", "'"},
                                            {"&amp;", "&"}})
        out = Text::replacingOccurrences(out, entity, character);
    return out;
}

// Our <action> block of Thunar's actions file, line for line; empty when there is none.
std::string thunarOurAction(std::string_view actions) {
    std::string block;
    bool inside = false;
    bool ours = false;
    for (const auto line : lines(actions)) {
        if (!inside && blanksTrimmed(line) == "<action>") {
            inside = true;
            ours = false;
            block.clear();
        }
        if (!inside)
            continue;
        block += line;
        block += '\n';
        // The id may stand anywhere in the action, so the lines are gathered first and the block
        // is judged at its closing tag. A block of the user's is given up there and the search
        // goes on.
        if (line.find("<unique-id>" + std::string(marker) + "</unique-id>") != std::string_view::npos)
            ours = true;
        if (line.find("</action>") != std::string_view::npos) {
            if (ours)
                return block;
            inside = false;
        }
    }
    return {};
}

// The command of our action in Thunar's actions file.
std::optional<std::string> thunarCommand(std::string_view text) {
    const std::string action = thunarOurAction(text);
    for (const auto line : lines(action)) {
        const auto trimmed = blanksTrimmed(line);
        if (trimmed.starts_with("<command>") && trimmed.ends_with("</command>")) {
            // 9 and 10 are the lengths of the opening and closing tags. The first word is the
            // program and the rest its arguments: "<command>/opt/menu %F</command>" gives
            // /opt/menu.
            const auto words =
                Text::whiteSpaceSeparated(xmlUnescaped(trimmed.substr(9, trimmed.size() - 9 - 10)));
            return words.empty() ? std::nullopt : std::optional<std::string>(words.front());
        }
    }
    return std::nullopt;
}

bool isRegistered(const Place& place, std::string_view text) {
    // Thunar's file is shared, so the whole id element must be there; the marker alone could stand
    // in an action of the user's. In the other files any mention of it counts.
    return place.templateName == thunarTemplate
               ? text.find("<unique-id>" + std::string(marker) + "</unique-id>") != std::string_view::npos
               : text.find(marker) != std::string_view::npos;
}

// Its file manager runs the entry at all: one that must be executable and is not, the user may have
// switched off on purpose.
bool isRunnable(const Place& place) {
    return !place.mustBeExecutable || ::access(place.path.c_str(), X_OK) == 0;
}

// How the listing marks an installed entry: "+" runs `ourExtension`, "=" another program, "-" does
// nothing (ignored by its file manager, or its program gone), "" runs what cannot be read.
std::string_view entryMark(const Place& place, std::string_view text, const std::string& ourExtension) {
    const auto program = programOf(place.templateName, text);
    // Asked before isRunnable(), so an entry whose program cannot be read gets the empty mark even
    // when its file is not executable.
    if (!program)
        return "";
    if (!isRunnable(place))
        return "-";
    switch (EntryProgram::standingOf(*program, ourExtension)) {
    case EntryProgram::Standing::ours:
        return "+";
    case EntryProgram::Standing::gone:
        return "-";
    case EntryProgram::Standing::otherCopy:
    case EntryProgram::Standing::foreign:
        break;
    }
    return "=";
}

std::string registration(std::string_view mark) {
    // With the mark "+" the line is "+", four spaces, the identifier and the version in brackets;
    // without a mark it starts with the identifier itself.
    return std::string(mark) + (mark.empty() ? "" : "    ") + std::string(marker) +
           "(" VELTRIP_PROJECT_VERSION ")";
}

// rendered() pastes the path into the templates without escaping, so a space, quote, "%" or "&"
// would change what an entry says. Letters outside ASCII are refused too. An empty path passes,
// which is why install() tests for that itself.
bool isPlainPath(std::string_view path) {
    for (const char c : path)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
              c == '.' || c == '_' || c == '+' || c == '-'))
            return false;
    return true;
}

std::string rendered(std::string_view templateName, const std::string& extension) {
    return Text::replacingOccurrences(FileManagerEntryTemplates::text(templateName), "@EXTENSION@",
                                      extension);
}

std::optional<std::string> writeFile(const std::string& path, std::string_view bytes, mode_t mode) {
    const auto slash = path.rfind('/');
    // The folders come first, since a file manager that never had a script or action of the user's
    // may have no folder for them yet.
    if (const auto made = FileWrite::makeFolders(path.substr(0, slash)); !made.ok)
        return path + ": " + made.error;
    if (const auto written = FileWrite::atomically(path, bytes, mode); !written.ok)
        return path + ": " + written.error;
    return std::nullopt;
}

std::optional<std::string> removeFile(const std::string& path) {
    // A file or folder that is not there counts as removed, so uninstalling twice succeeds.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
        return path + ": " + std::strerror(errno);
    return std::nullopt;
}

std::string thunarWithOurs(std::string_view existing, const std::string& action) {
    // Taking our old action out first makes this a replacement: installing again never leaves two.
    // The new block goes in before the closing tag, so it ends up last in the list.
    const std::string without = thunarActionsWithoutOurs(existing);
    std::string out;
    bool inserted = false;
    for (const auto line : lines(without)) {
        if (!inserted && line.find("</actions>") != std::string_view::npos) {
            out += action;
            // Keeps the closing tag on a line of its own, as the line-by-line readers of this file
            // expect.
            if (!action.ends_with('\n'))
                out += '\n';
            inserted = true;
        }
        out += line;
        out += '\n';
    }
    return out;
}

} // namespace

std::vector<std::string> installedPaths() {
    std::vector<std::string> paths;
    for (const auto& place : places())
        paths.push_back(place.path);
    return paths;
}

// The first line that names a program decides; later ones are not looked at. An empty or
// unfinished name there gives none instead of a search further down.
std::optional<std::string> programOf(std::string_view templateName, std::string_view text) {
    if (templateName == thunarTemplate)
        return thunarCommand(text);
    for (const auto line : lines(text)) {
        const auto trimmed = blanksTrimmed(line);
        if (templateName == "nautilus/Veltrip") {
            if (!trimmed.starts_with("exec \""))
                continue;
            // 6 is the length of the text up to and including the opening quote. The path is taken
            // as it stands up to the next quote, with no escapes undone, which fits the plain
            // paths install() accepts.
            const auto rest = trimmed.substr(6);
            const auto quote = rest.find('"');
            if (quote == std::string_view::npos || quote == 0)
                return std::nullopt;
            return std::string(rest.substr(0, quote));
        }
        if (trimmed.starts_with("Exec=")) {
            const auto arguments = DesktopEntryExec::split(trimmed.substr(5));
            if (arguments.empty() || arguments.front().empty())
                return std::nullopt;
            return arguments.front();
        }
    }
    return std::nullopt;
}

std::string thunarActionsWithoutOurs(std::string_view actions) {
    std::string out;
    std::string block;
    bool inside = false;
    bool ours = false;
    for (const auto line : lines(actions)) {
        if (!inside && blanksTrimmed(line) == "<action>") {
            inside = true;
            ours = false;
            block.assign(line);
            block += '\n';
            continue;
        }
        // Lines of an open action are held back until its closing tag, because the id that makes
        // it ours may come after lines that would otherwise be written out already.
        if (inside) {
            block += line;
            block += '\n';
            if (line.find("<unique-id>" + std::string(marker) + "</unique-id>") != std::string_view::npos)
                ours = true;
            if (line.find("</action>") != std::string_view::npos) {
                inside = false;
                if (!ours)
                    out += block;
            }
            continue;
        }
        out += line;
        out += '\n';
    }
    // An action left open at the end is not ours to drop.
    if (inside && !ours)
        out += block;
    return out;
}

RegistryListing listing(const std::string& ourExtension, FileManagerKind fileManager) {
    RegistryListing result;
    for (const auto& place : places()) {
        // The kind `other` switches the filter off, so every place is listed.
        if (fileManager != FileManagerKind::other && place.fileManager != fileManager)
            continue;
        const auto read = FileRead::whole(place.path);
        // No file simply means not installed, so this is sorted out before the test for failed
        // reads.
        if (read.missing())
            continue;
        if (!read.ok()) {
            // One unreadable entry gives up the lines gathered so far; the caller gets a full
            // listing or an error, not a part that looks complete.
            return {1, {}, place.path + ": " + std::strerror(read.errorNumber)};
        }
        if (isRegistered(place, read.bytes))
            result.output += registration(entryMark(place, read.bytes, ourExtension)) + "\n";
    }
    return result;
}

Outcome install(const std::string& extension) {
    // Both tests on the path run before anything is written, so a refused program leaves the disk
    // as it was.
    if (extension.empty() || extension.front() != '/' || !ProcessStarter::isExecutableFile(extension))
        return {"The menu program " + extension + " is not an executable file.", {}};
    if (!isPlainPath(extension))
        return {"The path " + extension +
                    " holds characters the file managers' menu entries cannot carry. Install Veltrip in a "
                    "folder whose path has only letters, digits and / . _ + -",
                {}};
    Outcome outcome;
    for (const auto& place : places()) {
        if (place.templateName != thunarTemplate) {
            if (auto error = writeFile(place.path, rendered(place.templateName, extension), place.mode))
                return {std::move(error), outcome.notes};
            continue;
        }
        const auto existing = FileRead::whole(place.path);
        std::string actions;
        if (existing.missing()) {
            actions = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n" +
                      rendered(place.templateName, extension) + "</actions>\n";
        } else if (!existing.ok()) {
            return {place.path + ": " + std::strerror(existing.errorNumber), outcome.notes};
        } else if (existing.bytes.find("</actions>") == std::string::npos) {
            // Without the closing tag there is no place to insert our action. The file is left
            // alone with a note, and the other file managers are still served.
            outcome.notes.push_back(place.path +
                                    " is not a list of Thunar actions; left as it is, Thunar skipped");
            continue;
        } else {
            // The user's actions are carried over from the text just read, and the file is then
            // replaced as a whole.
            actions = thunarWithOurs(existing.bytes, rendered(place.templateName, extension));
        }
        if (auto error = writeFile(place.path, actions, place.mode))
            return {std::move(error), outcome.notes};
    }
    // Written last, so it is missing when an entry before it failed.
    if (auto error = writeFile(iconPath(), FileManagerEntryTemplates::shelfIcon(), 0644))
        return {std::move(error), outcome.notes};
    return outcome;
}

EntryRefresh refresh(const std::string& ourExtension, EntryProgram::OtherCopies otherCopies) {
    EntryRefresh refreshed;
    // No entry could carry such a path, so nothing is rewritten, and this is not reported as an
    // error.
    if (!isPlainPath(ourExtension))
        return refreshed;
    for (const auto& place : places()) {
        const auto read = FileRead::whole(place.path);
        // Unlike listing(), this passes over a file that cannot be read without an error.
        if (!read.ok() || !isRegistered(place, read.bytes) || !isRunnable(place))
            continue;
        const auto program = programOf(place.templateName, read.bytes);
        if (!program)
            continue;
        const auto standing = EntryProgram::standingOf(*program, ourExtension);
        if (!EntryProgram::rewrittenAtStart(standing, otherCopies))
            continue;
        const std::string current = rendered(place.templateName, ourExtension);
        const bool thunar = place.templateName == thunarTemplate;
        // An entry that already says what would be written is skipped, so an up-to-date one is
        // neither touched nor reported at each start. For Thunar only our block is compared;
        // changes to the user's own actions do not count.
        if ((thunar ? thunarOurAction(read.bytes) : read.bytes) == current)
            continue;
        if (auto error =
                writeFile(place.path, thunar ? thunarWithOurs(read.bytes, current) : current, place.mode)) {
            refreshed.error = std::move(error);
            // The entries rewritten before the failure stay in the result beside the error.
            return refreshed;
        }
        refreshed.rewritten.push_back({place.path, standing, *program});
    }
    return refreshed;
}

Outcome uninstall() {
    for (const auto& place : places()) {
        const auto read = FileRead::whole(place.path);
        // A file without the marker is not ours and stays, even at a path we install to. One that
        // cannot be read is passed over.
        if (!read.ok() || read.bytes.find(marker) == std::string::npos)
            continue;
        // Thunar's file is written back without our block and never deleted, even when no action
        // is left in it.
        auto error = place.templateName == thunarTemplate
                         ? writeFile(place.path, thunarActionsWithoutOurs(read.bytes), place.mode)
                         : removeFile(place.path);
        if (error)
            return {std::move(error), {}};
    }
    // Done even when no entry was found, which clears an icon left behind by itself.
    if (auto error = removeFile(iconPath()))
        return {std::move(error), {}};
    return {};
}

} // namespace veltrip::FileManagerEntries
