/*
 * Tells the file manager from a process's short name in /proc and gives each kind the name that
 * texts use. A process id leads to a program name, and both ways in share one comparison; whatever
 * cannot be read or recognised becomes `other`.
 */
#include "VeltripDesktop/FileManagerKind.h"

#include "VeltripPlatform/FileRead.h"

#include <string>

namespace veltrip {

FileManagerKind fileManagerKindOfProcess(int processIdentifier) {
    if (processIdentifier <= 0)
        return FileManagerKind::other;
    // comm, not cmdline: a program may rewrite its arguments, and the service files start Thunar as
    // "/usr/bin/Thunar".
    const auto comm = FileRead::whole("/proc/" + std::to_string(processIdentifier) + "/comm", 64);
    if (!comm.ok())
        return FileManagerKind::other;
    std::string name = comm.bytes;
    // The kernel ends comm with a newline, which would defeat the exact comparisons.
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return fileManagerKindOfProgram(name);
}

FileManagerKind fileManagerKindOfProgram(std::string_view programName) {
    if (programName == "nautilus" || programName == "org.gnome.Nautilus")
        return FileManagerKind::gnomeFiles;
    if (programName == "nemo")
        return FileManagerKind::nemo;
    // Comparisons are exact and case-sensitive, so every accepted spelling has to be listed.
    if (programName == "thunar" || programName == "Thunar")
        return FileManagerKind::thunar;
    return FileManagerKind::other;
}

std::string_view toString(FileManagerKind kind) {
    switch (kind) {
    case FileManagerKind::gnomeFiles:
        return "GNOME Files";
    case FileManagerKind::nemo:
        return "Nemo";
    case FileManagerKind::thunar:
        return "Thunar";
    case FileManagerKind::other:
        return "the file manager";
    }
    // Reached only by a value outside the enum.
    return "the file manager";
}

} // namespace veltrip
