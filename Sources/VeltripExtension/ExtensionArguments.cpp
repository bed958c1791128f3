#include "VeltripExtension/ExtensionArguments.h"

#include "VeltripCore/Foundation/FileURI.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include <sstream>

namespace veltrip {

namespace {

std::optional<FinderSyncHost::MenuKind> menuKind(const std::string& text) {
    if (text == "items")
        return FinderSyncHost::MenuKind::contextualMenuForItems;
    if (text == "container")
        return FinderSyncHost::MenuKind::contextualMenuForContainer;
    if (text == "sidebar")
        return FinderSyncHost::MenuKind::contextualMenuForSidebar;
    if (text == "toolbar")
        return FinderSyncHost::MenuKind::toolbarItemMenu;
    return std::nullopt;
}

// Paths travel without a trailing slash, as the app compares folders that way; "/" stays "/".
std::string absolute(const std::string& path, const std::string& workingDirectory) {
    if (path.empty())
        return path;
    if (path.front() == '/')
        return ReferenceFormat::stripTrailingSlashes(path);
    return ReferenceFormat::stripTrailingSlashes(workingDirectory +
                                                 (workingDirectory.ends_with('/') ? "" : "/") + path);
}

// GNOME Files names the selection as URIs, one per line, and its folder as a URI. Its list of plain
// paths is not read: a name holding a line break would arrive there as two paths, the second one a
// different file. Only local items have a path the app can work in.
void readNautilusScriptEnvironment(const ExtensionArguments::Environment& environment, FinderSyncHost& host) {
    if (auto selection = environment("NAUTILUS_SCRIPT_SELECTED_URIS")) {
        std::istringstream lines(*selection);
        std::string line;
        while (std::getline(lines, line)) {
            if (auto path = FileURI::localPath(line))
                host.selectedItemPaths.push_back(std::move(*path));
        }
    }
    if (auto uri = environment("NAUTILUS_SCRIPT_CURRENT_URI")) {
        if (auto path = FileURI::localPath(*uri))
            host.targetedPath = std::move(*path);
    }
}

} // namespace

ExtensionArguments::Parsed ExtensionArguments::parse(const std::vector<std::string>& arguments,
                                                     const Environment& environment,
                                                     const std::string& workingDirectory) {
    ExtensionArguments result;
    std::optional<FinderSyncHost::MenuKind> kind;
    bool onlyPaths = false;
    bool printing = false;
    std::optional<std::string> choosing;

    // "--name value" or "--name=value".
    auto valueOf = [&](std::size_t& i, const std::optional<std::string>& attached,
                       std::string& value) -> bool {
        if (attached) {
            value = *attached;
            return true;
        }
        if (i + 1 >= arguments.size())
            return false;
        value = arguments[++i];
        return true;
    };

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (onlyPaths || argument.empty() || argument.front() != '-' || argument == "-") {
            result.host.selectedItemPaths.push_back(absolute(argument, workingDirectory));
            continue;
        }
        const auto equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const std::optional<std::string> attached =
            equals == std::string::npos ? std::nullopt
                                        : std::optional<std::string>(argument.substr(equals + 1));
        std::string value;
        if (argument == "--") {
            onlyPaths = true;
        } else if (argument == "--print") {
            printing = true;
        } else if (argument == "--verbose") {
            result.verbose = true;
        } else if (argument == "--install-integration" || argument == "--uninstall-integration") {
            if (arguments.size() != 1)
                return {std::nullopt, argument + " takes no other arguments"};
            result.mode =
                argument == "--install-integration" ? Mode::installIntegration : Mode::uninstallIntegration;
            return {result, {}};
        } else if (argument == "--help" || argument == "-h") {
            result.mode = Mode::help;
            return {result, {}};
        } else if (name == "--kind") {
            if (!valueOf(i, attached, value))
                return {std::nullopt, "--kind needs one of items, container, sidebar, toolbar"};
            kind = menuKind(value);
            if (!kind)
                return {std::nullopt,
                        "unknown menu kind \"" + value + "\": use items, container, sidebar or toolbar"};
        } else if (name == "--target") {
            if (!valueOf(i, attached, value) || value.empty())
                return {std::nullopt, "--target needs a folder"};
            result.host.targetedPath = absolute(value, workingDirectory);
        } else if (name == "--choose") {
            if (!valueOf(i, attached, value) || value.empty())
                return {std::nullopt, "--choose needs a menu path such as \"Veltrip/Copy to/Desktop\""};
            choosing = value;
        } else {
            return {std::nullopt, "unknown option " + argument};
        }
    }
    if (printing && choosing)
        return {std::nullopt, "--print and --choose cannot be used together"};

    if (result.host.selectedItemPaths.empty() && !result.host.targetedPath)
        readNautilusScriptEnvironment(environment, result.host);

    result.host.menuKind = kind.value_or(result.host.selectedItemPaths.empty()
                                             ? FinderSyncHost::MenuKind::contextualMenuForContainer
                                             : FinderSyncHost::MenuKind::contextualMenuForItems);
    if (printing)
        result.mode = Mode::print;
    if (choosing) {
        result.mode = Mode::choose;
        result.choosePath = *choosing;
    }
    return {result, {}};
}

std::string ExtensionArguments::usage() {
    return "usage: veltrip-extension [--kind items|container|sidebar|toolbar] [--target FOLDER]\n"
           "                         [--print | --choose \"Veltrip/Copy to/Desktop\"] [--verbose] [--] "
           "[PATH…]\n"
           "Shows the Veltrip menu for the selected PATHs (or the folder) at the pointer.\n"
           "  --print    print the menu as an indented outline instead of showing it\n"
           "  --choose   run the item at that path of titles without showing the menu (\\/ is a slash)\n"
           "  --verbose  copy every log line to standard error\n"
           "Without PATHs and --target, the selection GNOME Files hands its scripts is used.\n"
           "  --install-integration    put Veltrip into the file managers' menus for this user, running\n"
           "                           this program\n"
           "  --uninstall-integration  take those menu entries out again\n";
}

} // namespace veltrip
