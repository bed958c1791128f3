#pragma once

#include "VeltripPlatform/FinderSyncHost.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrip {

// The menu program's command line, as file managers run it:
//   veltrip-extension [--kind items|container|sidebar|toolbar|auto] [--target FOLDER] [--print |
//                     --choose "Veltrip/Copy to/Desktop"] [--verbose] [-- PATH…]
//   veltrip-extension --install-integration | --uninstall-integration
// Paths come only after "--" and only absolute: a word that is neither an option nor after "--", or
// a relative path, is refused rather than read against some working folder, so that a file manager
// that splits a name wrongly cannot make the program act on files nobody selected.
// Without --kind the menu is the one for selected items when paths are given, else the one for the
// folder's background. Without --target the folder is the one holding every selected path, as the
// items of one window are. Without paths and target, what GNOME Files hands its scripts is read
// instead.
struct ExtensionArguments {
    enum class Mode { popup, print, choose, help, installIntegration, uninstallIntegration };

    Mode mode = Mode::popup;
    FinderSyncHost host;
    std::string choosePath;
    // Every log line goes to standard error as well as to the system log.
    bool verbose = false;

    using Environment = std::function<std::optional<std::string>(const std::string&)>;
    // Whether a path names the folder the program was started in.
    using IsWorkingFolder = std::function<bool(const std::string&)>;

    struct Parsed;
    // `isWorkingFolder` tells, for "--kind auto", a click on a folder's background from one on a
    // selected item: Thunar runs its actions in the folder shown and hands a background click that
    // folder as the one selected item.
    static Parsed parse(const std::vector<std::string>& arguments, const Environment& environment,
                        const IsWorkingFolder& isWorkingFolder);
    static std::string usage();
    // Its first line alone, for the system log.
    static std::string_view usageLine();
};

struct ExtensionArguments::Parsed {
    std::optional<ExtensionArguments> arguments;
    std::string error;
};

} // namespace veltrip
