/*
 * Turns the command line into a mode and a FinderSyncHost, which holds the menu kind, the selected
 * paths and the folder the menu works in. One pass over the arguments collects the explicit
 * choices and stops at the first error. What was left open is then filled in, in a fixed order:
 * the file manager's script environment, the `auto` rule, the menu kind, and last the common
 * parent folder, each step relying on what the ones before it settled.
 */
#include "VeltripExtension/ExtensionArguments.h"

#include "VeltripCore/Foundation/FileURI.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include <sstream>
#include <string_view>

namespace veltrip {

namespace {

// "auto" is read once the paths are known.
constexpr std::string_view automaticKind = "auto";

// Matching is exact and case-sensitive. "auto" gives none here just as an unknown word does, so
// the caller has to tell the two apart.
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
std::optional<std::string> absolute(const std::string& path) {
    // The empty test comes first because front() on an empty string is undefined.
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    return ReferenceFormat::stripTrailingSlashes(path);
}

std::string notAbsolute(const std::string& path) {
    return "\"" + path + "\" is not an absolute path";
}

// The folder holding every one of the paths, when they share one.
std::optional<std::string> commonParent(const std::vector<std::string>& paths) {
    // The first path sets the folder and each later one must agree: "/a/x" and "/a/y" give "/a",
    // while adding "/b/z" gives none. An empty list gives none as well, and so does "/", which
    // lies in no folder.
    std::optional<std::string> folder;
    for (const auto& path : paths) {
        if (path == "/")
            return std::nullopt;
        const std::string parent = ReferenceFormat::parent(path);
        if (folder && *folder != parent)
            return std::nullopt;
        folder = parent;
    }
    return folder;
}

// GNOME Files names the selection as URIs, one per line, and its folder as a URI. Its list of plain
// paths is not read: a name holding a line break would arrive there as two paths, the second one a
// different file. Only local items have a path the app can work in.
void readNautilusScriptEnvironment(const ExtensionArguments::Environment& environment, FinderSyncHost& host) {
    // The two variables are read independently, and a URI without a local path is skipped without
    // an error. A selection of remote items only therefore ends up like an empty one.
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
                                                     const IsWorkingFolder& isWorkingFolder) {
    ExtensionArguments result;
    std::optional<FinderSyncHost::MenuKind> kind;
    bool automatic = false;
    bool onlyPaths = false;
    bool printing = false;
    std::optional<std::string> choosing;

    // "--name value" or "--name=value".
    auto valueOf = [&](std::size_t& i, const std::optional<std::string>& attached,
                       std::string& value) -> bool {
        // An attached value wins even when it is empty. Otherwise the next argument is consumed by
        // moving the caller's index, whatever it looks like: "--target --print" takes "--print" as
        // the folder, which is then refused as not absolute.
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
        // Once "--" has been seen nothing is an option any more, so even a second "--" is judged
        // as a path.
        if (onlyPaths) {
            auto path = absolute(argument);
            if (!path)
                return {std::nullopt, notAbsolute(argument)};
            result.host.selectedItemPaths.push_back(std::move(*path));
            continue;
        }
        if (argument.empty() || argument.front() != '-' || argument == "-")
            return {std::nullopt, "\"" + argument + "\" stands before --: paths go after --"};
        // Only the first "=" splits, so "--target=/a=b" yields the value "/a=b". Without one,
        // `name` is the whole argument. Options that take no value are compared with the whole
        // argument, which makes "--print=x" an unknown option.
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
            // Returns at once, so arguments after it are not checked, though an error before it
            // has already been reported.
            result.mode = Mode::help;
            return {result, {}};
        } else if (name == "--kind") {
            if (!valueOf(i, attached, value))
                return {std::nullopt, "--kind needs one of items, container, sidebar, toolbar, auto"};
            // Both variables are set anew each time, so the last --kind wins: "--kind auto --kind
            // items" leaves `automatic` false.
            automatic = value == automaticKind;
            kind = automatic ? std::nullopt : menuKind(value);
            if (!kind && !automatic)
                return {std::nullopt, "unknown menu kind \"" + value +
                                          "\": use items, container, sidebar, toolbar or auto"};
        } else if (name == "--target") {
            if (!valueOf(i, attached, value) || value.empty())
                return {std::nullopt, "--target needs a folder"};
            result.host.targetedPath = absolute(value);
            if (!result.host.targetedPath)
                return {std::nullopt, notAbsolute(value)};
        } else if (name == "--choose") {
            if (!valueOf(i, attached, value) || value.empty())
                return {std::nullopt, "--choose needs a menu path such as \"Veltrip/Copy to/Desktop\""};
            choosing = value;
        } else {
            return {std::nullopt, "unknown option " + argument};
        }
    }
    // Checked after the loop so that the order of the two options does not matter.
    if (printing && choosing)
        return {std::nullopt, "--print and --choose cannot be used together"};

    // Explicit paths or a folder keep the environment out entirely, so the two sources never mix.
    // This has to precede the `auto` rule, which then applies to a selection from the environment
    // too.
    if (result.host.selectedItemPaths.empty() && !result.host.targetedPath)
        readNautilusScriptEnvironment(environment, result.host);

    auto& selected = result.host.selectedItemPaths;
    // With `auto` and the single path "/w" being the working folder, "/w" becomes the target and
    // the selection is emptied, as if the folder's background had been clicked. The callback is
    // asked only when all the other conditions hold.
    if (automatic && !result.host.targetedPath && selected.size() == 1 && isWorkingFolder(selected.front())) {
        result.host.targetedPath = std::move(selected.front());
        selected.clear();
        kind = FinderSyncHost::MenuKind::contextualMenuForContainer;
    }
    // `kind` is still empty here without --kind, or when `auto` found no working folder; whether
    // anything is selected then decides.
    result.host.menuKind =
        kind.value_or(selected.empty() ? FinderSyncHost::MenuKind::contextualMenuForContainer
                                       : FinderSyncHost::MenuKind::contextualMenuForItems);
    // Needs the final menu kind, so it comes after it. Items from different folders leave the
    // target unset.
    if (result.host.menuKind == FinderSyncHost::MenuKind::contextualMenuForItems && !result.host.targetedPath)
        result.host.targetedPath = commonParent(selected);
    if (printing)
        result.mode = Mode::print;
    if (choosing) {
        result.mode = Mode::choose;
        result.choosePath = *choosing;
    }
    // A result travels with an empty message; every failure above has a message and no result.
    return {result, {}};
}

// The view points at a string literal, so it stays valid for the whole run.
std::string_view ExtensionArguments::usageLine() {
    return "usage: veltrip-extension [--kind items|container|sidebar|toolbar|auto] [--target FOLDER] "
           "[--print | --choose \"Veltrip/Copy to/Desktop\"] [--verbose] [-- PATH…]";
}

// Starts with the short line so that both texts list the same options; an option added to the
// parser has to be added to that line and explained here.
std::string ExtensionArguments::usage() {
    return std::string(usageLine()) +
           "\n"
           "Shows the Veltrip menu for the selected PATHs (or the folder) at the pointer. PATHs and FOLDER\n"
           "are absolute.\n"
           "  --kind     the menu of selected items, of a folder's background, of the sidebar or of the\n"
           "             toolbar; auto: the background's when the one PATH is the working folder\n"
           "  --print    print the menu as an indented outline instead of showing it\n"
           "  --choose   run the item at that path of titles without showing the menu (\\/ is a slash)\n"
           "  --verbose  copy every log line to standard error\n"
           "Without PATHs and --target, the selection GNOME Files hands its scripts is used.\n"
           "Without --target, the folder holding every PATH is the one the menu works in.\n"
           "  --install-integration    put Veltrip into the file managers' menus for this user, running\n"
           "                           this program\n"
           "  --uninstall-integration  take those menu entries out again\n";
}

} // namespace veltrip
