#pragma once

#include <optional>
#include <string>

namespace veltrip::XdgPaths {

// The user's home folder: $HOME, else the password database entry.
std::string home();
// $XDG_DATA_HOME, else ~/.local/share.
std::string dataHome();
// $XDG_CONFIG_HOME, else ~/.config.
std::string configHome();
// $XDG_RUNTIME_DIR when it is set and usable, else the fallback folder when it is this user's own
// private folder; none otherwise, as a folder anyone else made or can enter could hand the app's
// lock and doorbell to another user.
std::optional<std::string> runtimeDir();
// /tmp/veltrip-<uid>.
std::string fallbackRuntimeDir();
// Makes `path` with mode 0700 unless something is there, then answers whether what is there (not
// followed through a link) is a folder owned by this user with mode 0700.
bool makePrivateFolder(const std::string& path);
// The user's folders from user-dirs.dirs, else ~/Desktop, ~/Documents and ~/Downloads.
std::string desktopDir();
std::string documentsDir();
std::string downloadDir();

} // namespace veltrip::XdgPaths
