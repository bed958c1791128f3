#include "VeltripPlatform/ProcessProgram.h"

#include "VeltripPlatform/FileRead.h"

namespace veltrip::ProcessProgram {

std::optional<std::string> name(int processIdentifier) {
    if (processIdentifier <= 0)
        return std::nullopt;
    // comm, not cmdline: a program may rewrite its arguments, and the service files start Thunar as
    // "/usr/bin/Thunar".
    const auto comm = FileRead::whole("/proc/" + std::to_string(processIdentifier) + "/comm", 64);
    if (!comm.ok())
        return std::nullopt;
    std::string program = comm.bytes;
    while (!program.empty() && program.back() == '\n')
        program.pop_back();
    if (program.empty())
        return std::nullopt;
    return program;
}

bool sameAs(int process, int owner) {
    if (process <= 0 || owner <= 0)
        return false;
    if (process == owner)
        return true;
    const auto ownerProgram = name(owner);
    return ownerProgram && name(process) == ownerProgram;
}

} // namespace veltrip::ProcessProgram
