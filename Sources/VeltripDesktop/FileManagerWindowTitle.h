#pragma once

#include "VeltripCore/SetupHealth/FileManagerKind.h"

#include <optional>
#include <string>
#include <string_view>

// The folder a file-manager window shows, as its title names it once the file manager's full-path
// preference is on: Nemo writes "work - /home/ann/work", Thunar "/home/ann/work - Thunar", Dolphin
// "/home/ann/work — Dolphin".
namespace veltrip::FileManagerWindowTitle {

// The absolute path in the title; none when the title holds no path in the kind's form. The path is
// not checked against the disk.
std::optional<std::string> folder(FileManagerKind kind, std::string_view title);

} // namespace veltrip::FileManagerWindowTitle
