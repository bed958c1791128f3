#pragma once

#include <string>
#include <string_view>

// Where the product's programs lie. In the build tree they all share one folder. Installed (make
// install, the Debian package) the programs users start are in bin/, and the pop-up program, which
// only the menu program runs, in libexec/veltrip/: it is found from bin/ by the relative path the
// build was configured with, so an installed tree unpacked under another root still finds its parts.
namespace veltrip::InstallLayout {

inline constexpr const char* popupProgramName = "veltrip-extension-popup";

// The pop-up program's folder relative to the programs' folder once installed: "../libexec/veltrip".
std::string_view helperFolderFromPrograms();
// The pop-up program of the menu program at `menuProgram`: in the installed helper folder when it is
// there, else beside the menu program.
std::string popupProgram(const std::string& menuProgram);
// Whether the program at `program` (an absolute path) lies in an installed tree rather than the
// build tree: its installed helper folder holds the pop-up program.
bool isInstalled(const std::string& program);

} // namespace veltrip::InstallLayout
