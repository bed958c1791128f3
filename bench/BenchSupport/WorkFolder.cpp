#include "BenchSupport/WorkFolder.h"

#include "BenchSupport/Fail.h"
#include "BenchSupport/Files.h"

#include <cstdlib>
#include <sys/stat.h>

namespace veltrip::bench {

std::string defaultWorkParent() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/var/tmp";
}

std::string makeWorkFolder(const std::string& parent, const std::string& name) {
    std::string folder = parent + "/" + name + "-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr)
        fail("cannot create a folder in " + parent);
    return folder;
}

std::string useScratchHome(const std::string& work) {
    const std::string home = work + "/home";
    for (const auto& folder :
         {home, home + "/.local", home + "/.local/share", home + "/.config", home + "/run"})
        makeFolder(folder);
    ::chmod((home + "/run").c_str(), 0700);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return home;
}

} // namespace veltrip::bench
