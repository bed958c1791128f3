#pragma once

#include <optional>
#include <string_view>

namespace veltrip {

// The file managers whose windows the Shelf knows how to read. Each tells the folder of a window in
// its own way: GNOME Files over D-Bus, Nemo and Thunar in their window titles once a preference of
// theirs puts the full path there.
enum class FileManagerKind { gnomeFiles, nemo, thunar, other };

// The kind of the program a process runs, by its executable's name; `other` for a process that is
// gone or runs something else.
FileManagerKind fileManagerKindOfProcess(int processIdentifier);
// The same by an executable's name ("nautilus", "nemo", "Thunar", …).
FileManagerKind fileManagerKindOfProgram(std::string_view programName);

std::string_view toString(FileManagerKind kind);

} // namespace veltrip
