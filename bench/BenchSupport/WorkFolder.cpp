/*
 * Creates work folders, records them and removes them at the end, and points the environment at a
 * home inside one. The list of folders is shared by the main thread and the signal listener, so a
 * lock guards it.
 */
#include "BenchSupport/WorkFolder.h"

#include "BenchSupport/Fail.h"
#include "BenchSupport/Files.h"

#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/TerminationSignals.h"

#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace veltrip::bench {

namespace {

std::mutex madeLock;
std::vector<std::string> made;

// Whichever comes first of the end of main, a failure and a signal removes them; the others find
// nothing left to remove.
void removeMadeFolders() {
    // Held during the whole removal, so a signal that arrives meanwhile waits here and then finds
    // an empty list.
    const std::lock_guard lock(madeLock);
    for (const auto& folder : made)
        FileSystem::remove(folder);
    made.clear();
}

void removeAtTheEnd(const std::string& folder) {
    static std::once_flag once;
    // The signal listener and the exit handler serve every folder, so they are set up with the
    // first one only.
    std::call_once(once, [] {
        TerminationSignals::holdBack();
        static TerminationSignals::Listener signals([](int signal) {
            // `_exit` runs no atexit handlers, so the folders must go first. The status follows
            // the shell's convention: 130 for SIGINT, which is 2.
            removeMadeFolders();
            ::_exit(128 + signal);
        });
        // Runs both when main returns and when `fail` calls std::exit.
        std::atexit(removeMadeFolders);
    });
    const std::lock_guard lock(madeLock);
    made.push_back(folder);
}

} // namespace

std::string defaultWorkParent() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return tmp != nullptr && *tmp != '\0' ? tmp : "/var/tmp";
}

std::string makeWorkFolder(const std::string& parent, const std::string& name) {
    std::string folder = parent + "/" + name + "-XXXXXX";
    // mkdtemp replaces the six X in place, so `folder` holds the real name afterwards.
    if (::mkdtemp(folder.data()) == nullptr)
        fail("cannot create a folder in " + parent);
    removeAtTheEnd(folder);
    return folder;
}

std::string useScratchHome(const std::string& work) {
    const std::string home = work + "/home";
    // Parents stand before their children, because `makeFolder` creates a single level.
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
