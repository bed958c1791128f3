#pragma once

#include <string>

namespace veltrip::XdgPaths {

// The user's home folder: $HOME, else the password database entry.
std::string home();
// $XDG_DATA_HOME, else ~/.local/share.
std::string dataHome();
// $XDG_CONFIG_HOME, else ~/.config.
std::string configHome();
// $XDG_RUNTIME_DIR when it is set and usable, else /tmp/veltrip-<uid> (created with mode 0700).
std::string runtimeDir();
// The user's folders from user-dirs.dirs, else ~/Desktop, ~/Documents and ~/Downloads.
std::string desktopDir();
std::string documentsDir();
std::string downloadDir();

} // namespace veltrip::XdgPaths
