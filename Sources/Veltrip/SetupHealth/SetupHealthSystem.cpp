#include "Veltrip/SetupHealth/SetupHealthSystem.h"

#include "VeltripDesktop/FinderAutomationProbe.h"
#include "VeltripDesktop/WindowManagerCheck.h"
#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/XdgPaths.h"

#include <cstdlib>
#include <string_view>

namespace veltrip {

namespace {

std::optional<std::string> onPath(const std::string& name) {
    const char* searchPath = std::getenv("PATH");
    std::string_view folders = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = folders.find(':');
        const auto folder = folders.substr(0, colon);
        // Only absolute folders: a relative one would resolve against whatever folder the app is in.
        if (folder.starts_with('/')) {
            const std::string candidate = std::string(folder) + "/" + name;
            if (ProcessStarter::isExecutableFile(candidate))
                return candidate;
        }
        if (colon == std::string_view::npos)
            return std::nullopt;
        folders.remove_prefix(colon + 1);
    }
}

} // namespace

SetupHealthSystem SetupHealthSystem::real() {
    const std::string app = FileSystem::canonicalPath("/proc/self/exe").value_or("/proc/self/exe");
    const auto slash = app.rfind('/');
    return SetupHealthSystem{
        .appProgram = app,
        .extensionProgram = app.substr(0, slash + 1) + "veltrip-extension",
        .followsWindows = [] { return WindowManagerCheck::followsWindows(); },
        .finderAutomation = [](bool) { return FinderAutomationProbe::status(); },
        .findProgram = onPath,
        .start =
            [](const std::string& program, const std::vector<std::string>& arguments) {
                return ProcessStarter::start(program, arguments, XdgPaths::home());
            },
    };
}

} // namespace veltrip
