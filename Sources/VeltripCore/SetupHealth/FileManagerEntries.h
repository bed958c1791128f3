#pragma once

#include "VeltripCore/SetupHealth/EntryProgram.h"
#include "VeltripCore/SetupHealth/EntryRefresh.h"
#include "VeltripCore/SetupHealth/FileManagerKind.h"
#include "VeltripCore/SetupHealth/RegistryListing.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Veltrip entries in the file managers' menus for this user (GNOME Files' script, Nemo's two
// actions, Dolphin's service menu, Thunar's custom action, Caja's copy of the GNOME Files script),
// each running the menu program. They play
// the part of the extension's registration: installing them switches the extension on, and their
// listing reads like the extension registry's.
namespace veltrip::FileManagerEntries {

struct Outcome {
    std::optional<std::string> error; // why nothing (or not everything) was done
    std::vector<std::string> notes;   // what was passed over on purpose

    bool ok() const { return !error; }
};

// One line per installed entry, as the registry tool prints a registration: "+" and the identifier
// with the version for an entry that runs `ourExtension`, "=" for one running another program, "-"
// for one that does nothing: its file manager ignores it (a script or service menu that is not
// executable) or the program it runs is gone; the bare identifier when what it runs cannot be read. No
// entries, no lines. An entry that cannot be read makes the listing fail: exit status 1 and the reason. Only
// the entries of `fileManager`, the one in use, unless it is `other`: then every file manager's.
RegistryListing listing(const std::string& ourExtension,
                        FileManagerKind fileManager = FileManagerKind::other);

// Installs every entry running `extension` (an absolute path of an executable made of plain
// characters, the only ones all four Exec syntaxes carry), each file written atomically; the user's
// own Thunar actions are kept.
Outcome install(const std::string& extension);
// Rewrites, to what install() writes now for `ourExtension`, each installed entry that runs it but
// differs (one an older version installed), so that an upgrade reaches the file managers without a
// new install; each entry whose program is gone; and, when `otherCopies` says so, each entry of
// another copy. Entries of a program of the user's own, and ones their file manager ignores (which
// the user may have switched off), are left alone.
EntryRefresh refresh(const std::string& ourExtension,
                     EntryProgram::OtherCopies otherCopies = EntryProgram::OtherCopies::keep);
// Removes the entries that are ours, and the icon; other Thunar actions are kept.
Outcome uninstall();

// The paths the entries are installed at, in listing order.
std::vector<std::string> installedPaths();
// The program an entry's text runs, by the entry's file name under integration/; none when it
// cannot be read from the text.
std::optional<std::string> programOf(std::string_view templateName, std::string_view text);
// Thunar's actions file without our action, the user's own actions and everything else kept line
// for line.
std::string thunarActionsWithoutOurs(std::string_view actions);

} // namespace veltrip::FileManagerEntries
