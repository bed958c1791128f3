#pragma once

#include "VeltripPlatform/FinderSyncHost.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// The menu program's command line, as file managers run it:
//   veltrip-extension [--kind items|container|sidebar|toolbar] [--target FOLDER] [--print |
//                     --choose "Veltrip/Copy to/Desktop"] [--verbose] [--] [PATH…]
//   veltrip-extension --install-integration | --uninstall-integration
// Without --kind the menu is the one for selected items when paths are given, else the one for the
// folder's background. Without paths and target, what GNOME Files hands its scripts is read instead.
struct ExtensionArguments {
    enum class Mode { popup, print, choose, help, installIntegration, uninstallIntegration };

    Mode mode = Mode::popup;
    FinderSyncHost host;
    std::string choosePath;
    // Every log line goes to standard error as well as to the system log.
    bool verbose = false;

    using Environment = std::function<std::optional<std::string>(const std::string&)>;

    struct Parsed;
    // `workingDirectory` makes relative paths absolute.
    static Parsed parse(const std::vector<std::string>& arguments, const Environment& environment,
                        const std::string& workingDirectory);
    static std::string usage();
};

struct ExtensionArguments::Parsed {
    std::optional<ExtensionArguments> arguments;
    std::string error;
};

} // namespace veltrip
