#pragma once

#include <optional>
#include <string_view>

namespace veltrip {

// The file managers the app knows by name. Each tells the folder of a window in its own way: GNOME
// Files over D-Bus, Nemo, Thunar and Dolphin in their window titles once a preference of theirs puts
// the full path there; Caja in neither.
enum class FileManagerKind { gnomeFiles, nemo, thunar, dolphin, caja, other };

// The kind of the program a process runs, by its executable's name; `other` for a process that is
// gone or runs something else.
FileManagerKind fileManagerKindOfProcess(int processIdentifier);
// The same by an executable's name ("nautilus", "nemo", "Thunar", …).
FileManagerKind fileManagerKindOfProgram(std::string_view programName);

std::string_view toString(FileManagerKind kind);

// Whether the kind tells its windows' folders in any way the app can read, once set up: Caja names
// them neither in its titles nor over D-Bus. A kind the app does not know may answer over D-Bus.
bool tellsItsFolders(FileManagerKind kind);

} // namespace veltrip
