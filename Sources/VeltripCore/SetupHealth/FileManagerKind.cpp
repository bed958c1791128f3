/*
 * Names the file manager behind a process by its executable's name, and holds what differs between
 * the kinds: their display names and whether their folders can be read.
 */
#include "VeltripCore/SetupHealth/FileManagerKind.h"

#include "VeltripPlatform/ProcessProgram.h"

namespace veltrip {

FileManagerKind fileManagerKindOfProcess(int processIdentifier) {
    const auto program = ProcessProgram::name(processIdentifier);
    return program ? fileManagerKindOfProgram(*program) : FileManagerKind::other;
}

FileManagerKind fileManagerKindOfProgram(std::string_view programName) {
    // Names are compared whole and with their case, so each spelling in use needs its own test;
    // "Nautilus" would give `other`.
    if (programName == "nautilus" || programName == "org.gnome.Nautilus")
        return FileManagerKind::gnomeFiles;
    if (programName == "nemo")
        return FileManagerKind::nemo;
    if (programName == "thunar" || programName == "Thunar")
        return FileManagerKind::thunar;
    if (programName == "dolphin")
        return FileManagerKind::dolphin;
    if (programName == "caja")
        return FileManagerKind::caja;
    return FileManagerKind::other;
}

bool tellsItsFolders(FileManagerKind kind) {
    // True for `other` as well, so an unknown file manager is still asked.
    return kind != FileManagerKind::caja;
}

std::string_view toString(FileManagerKind kind) {
    switch (kind) {
    case FileManagerKind::gnomeFiles:
        return "GNOME Files";
    case FileManagerKind::nemo:
        return "Nemo";
    case FileManagerKind::thunar:
        return "Thunar";
    case FileManagerKind::dolphin:
        return "Dolphin";
    case FileManagerKind::caja:
        return "Caja";
    case FileManagerKind::other:
        return "the file manager";
    }
    // Reached only by a value outside the enum.
    return "the file manager";
}

} // namespace veltrip
