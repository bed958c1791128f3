#include "VeltripPlatform/XdgPaths.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip::XdgPaths {

namespace {

std::string environmentPath(const char* name) {
    const char* value = std::getenv(name);
    // The XDG rules ignore relative values.
    if (value == nullptr || value[0] != '/')
        return {};
    return value;
}

// A folder named in user-dirs.dirs as XDG_<key>_DIR, else ~/<fallbackName>. An entry naming the home
// folder itself would offer the whole home as that folder, so it counts as unset.
std::string userDir(const std::string& key, const char* fallbackName) {
    const std::string homeDir = home();
    std::ifstream dirs(configHome() + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = "XDG_" + key + "_DIR=";
    while (std::getline(dirs, line)) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::string value = line.substr(prefix.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0)
            value = homeDir + value.substr(5);
        if (!value.empty() && value.front() == '/' && value != homeDir)
            return value;
    }
    return homeDir + "/" + fallbackName;
}

} // namespace

std::string home() {
    if (auto fromEnv = environmentPath("HOME"); !fromEnv.empty())
        return fromEnv;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return "/";
}

std::string dataHome() {
    auto fromEnv = environmentPath("XDG_DATA_HOME");
    return fromEnv.empty() ? home() + "/.local/share" : fromEnv;
}

std::string configHome() {
    auto fromEnv = environmentPath("XDG_CONFIG_HOME");
    return fromEnv.empty() ? home() + "/.config" : fromEnv;
}

std::optional<std::string> runtimeDir() {
    if (auto fromEnv = environmentPath("XDG_RUNTIME_DIR"); !fromEnv.empty()) {
        struct stat info {};
        if (stat(fromEnv.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return fromEnv;
    }
    std::string fallback = fallbackRuntimeDir();
    if (!makePrivateFolder(fallback))
        return std::nullopt;
    return fallback;
}

std::string fallbackRuntimeDir() {
    return "/tmp/veltrip-" + std::to_string(getuid());
}

bool makePrivateFolder(const std::string& path) {
    // The umask may have taken bits off a folder made here; one found there is judged as it is.
    if (mkdir(path.c_str(), 0700) == 0)
        chmod(path.c_str(), 0700);
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 07777) == 0700;
}

std::string desktopDir() {
    return userDir("DESKTOP", "Desktop");
}

std::string documentsDir() {
    return userDir("DOCUMENTS", "Documents");
}

std::string downloadDir() {
    return userDir("DOWNLOAD", "Downloads");
}

} // namespace veltrip::XdgPaths
