#pragma once

#include <optional>
#include <string>

// The program a running process is, by the name the kernel keeps for it (its executable's name, cut
// to 15 bytes). A file manager may run several processes of one program, one per window opened from
// outside, of which only the first owns the desktop's file-manager service: their windows are told
// by the program, not by the owner's process.
namespace veltrip::ProcessProgram {

// None when the process is gone or cannot be read.
std::optional<std::string> name(int processIdentifier);
// Whether `process` is `owner` or another process of the same program. False when either is gone.
bool sameAs(int process, int owner);

} // namespace veltrip::ProcessProgram
