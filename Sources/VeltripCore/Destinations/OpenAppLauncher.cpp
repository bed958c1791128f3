/*
 * Finds the installed program for an open-in kind and builds the arguments that start it in a
 * folder. A plan first asks installedProgram, which tries terminal or editor names in order of
 * preference through findProgram, and then shapes the folder argument for the program found.
 * Nothing is started here, and the file system is consulted only through the isExecutable
 * callback.
 */
#include "VeltripCore/Destinations/OpenAppLauncher.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace veltrip::OpenAppLauncher {

namespace {

struct EditorPrograms {
    std::string_view bundleID;
    std::string_view name;
    std::vector<std::string_view> programs;
};

// The programs that stand for each editor candidate, in the candidates' order. An editor with no
// Linux build has none.
const std::vector<EditorPrograms>& editorTable() {
    // Several programs in a row are alternative names for the same editor, tried left to right:
    // Zed is looked for as zeditor, then as zed. The identifiers must match those in
    // editorCandidateBundleIDs exactly.
    static const std::vector<EditorPrograms> table = {
        {"com.microsoft.VSCode", "VS Code", {"code"}},
        {"com.todesktop.230313mzl4w4u92", "Cursor", {"cursor"}},
        {"com.sublimetext.4", "Sublime Text", {"subl"}},
        {"dev.zed.Zed", "Zed", {"zeditor", "zed"}},
        {"com.barebones.bbedit", "BBEdit", {}},
    };
    return table;
}

const std::vector<std::string_view>& editorPrograms(std::string_view bundleID) {
    // The function returns a reference, so the empty result for an unknown identifier has to
    // outlive the call.
    static const std::vector<std::string_view> none;
    for (const auto& editor : editorTable()) {
        if (editor.bundleID == bundleID)
            return editor.programs;
    }
    return none;
}

// Tried after $TERMINAL and the Debian alternative, most common desktops first.
constexpr std::array<std::string_view, 13> commonTerminals = {
    "gnome-terminal", "konsole", "xfce4-terminal", "mate-terminal", "tilix",     "terminator", "kitty",
    "alacritty",      "wezterm", "foot",           "lxterminal",    "qterminal", "xterm"};

std::string_view baseName(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The argument that opens a known terminal's window in a folder. Every terminal also starts in
// its working directory, which is all an unknown one gets.
std::vector<std::string> terminalArguments(std::string_view program, const std::string& folder) {
    // Matching goes by the file name alone, so "/usr/bin/kitty" is treated as kitty. The name
    // x-terminal-emulator matches none of the cases and gets no arguments, which leaves the folder
    // to the plan's working directory.
    const std::string_view name = baseName(program);
    // These take the option and folder as one argument, while the programs below get them as
    // separate ones. No quoting is needed for spaces, since each string reaches the program as one
    // argument.
    if (name == "gnome-terminal" || name == "xfce4-terminal" || name == "mate-terminal" || name == "tilix" ||
        name == "terminator" || name == "foot" || name == "lxterminal")
        return {"--working-directory=" + folder};
    if (name == "konsole" || name == "qterminal")
        return {"--workdir", folder};
    if (name == "kitty")
        return {"--directory", folder};
    if (name == "alacritty")
        return {"--working-directory", folder};
    if (name == "wezterm")
        return {"start", "--cwd", folder};
    return {};
}

std::optional<std::string> installedTerminal(const Environment& environment,
                                             const IsExecutable& isExecutable) {
    if (environment.terminal && !environment.terminal->empty()) {
        // A $TERMINAL that can't be found does not end the search; it goes on with the
        // alternatives below. The whole value is looked up as one program name.
        if (auto program = findProgram(*environment.terminal, environment.path, isExecutable))
            return program;
    }
    if (auto program = findProgram("x-terminal-emulator", environment.path, isExecutable))
        return program;
    for (std::string_view name : commonTerminals) {
        if (auto program = findProgram(name, environment.path, isExecutable))
            return program;
    }
    return std::nullopt;
}

// The outer loop follows the candidate order, so any name of an earlier editor wins over a later
// editor, wherever they stand in PATH.
std::optional<std::string> installedEditor(const Environment& environment, const IsExecutable& isExecutable) {
    for (std::string_view bundleID : OpenAppKinds::editorCandidateBundleIDs()) {
        for (std::string_view name : editorPrograms(bundleID)) {
            if (auto program = findProgram(name, environment.path, isExecutable))
                return program;
        }
    }
    return std::nullopt;
}

} // namespace

Environment Environment::current() {
    Environment environment;
    // getenv returns null for an unset variable, which must not be assigned to a string. Without
    // PATH the path stays empty, and only a $TERMINAL given as an absolute path can then be found.
    if (const char* path = std::getenv("PATH"))
        environment.path = path;
    if (const char* terminal = std::getenv("TERMINAL"))
        environment.terminal = terminal;
    return environment;
}

std::optional<std::string> findProgram(std::string_view name, std::string_view pathVariable,
                                       const IsExecutable& isExecutable) {
    if (name.empty())
        return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        // Only an absolute path names one program whatever the working directory is.
        if (name.front() != '/' || !isExecutable(std::string(name)))
            return std::nullopt;
        return std::string(name);
    }
    std::string_view rest = pathVariable;
    // With PATH "/usr/bin::bin:/opt/x/" and the name "code" this tries "/usr/bin/code", skips the
    // empty entry and "bin", then tries "/opt/x/code". The last entry has no colon after it, so
    // substr takes the whole rest and the loop ends after testing it.
    while (true) {
        const auto colon = rest.find(':');
        const std::string_view directory = rest.substr(0, colon);
        // Empty and relative entries would make the choice depend on the app's working directory.
        if (!directory.empty() && directory.front() == '/') {
            std::string candidate(directory);
            if (candidate.back() != '/')
                candidate += '/';
            candidate += name;
            if (isExecutable(candidate))
                return candidate;
        }
        if (colon == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

std::optional<std::string> installedProgram(OpenAppKind kind, const Environment& environment,
                                            const IsExecutable& isExecutable) {
    switch (kind) {
    case OpenAppKind::terminal:
        return installedTerminal(environment, isExecutable);
    // No program stands for this kind here, so plan gives none for it even if the menu offers it.
    case OpenAppKind::iterm:
        return std::nullopt;
    case OpenAppKind::editor:
        return installedEditor(environment, isExecutable);
    }
    return std::nullopt;
}

std::optional<LaunchPlan> plan(OpenAppKind kind, std::string_view folder, const Environment& environment,
                               const IsExecutable& isExecutable) {
    auto program = installedProgram(kind, environment, isExecutable);
    if (!program)
        return std::nullopt;
    // A folder argument that began with "-" would read as an option to the program.
    std::string folderArgument(folder);
    // The empty test comes first because front needs at least one character. A folder "-notes"
    // becomes "./-notes"; "/home/a" stays as it is.
    if (folderArgument.empty() || folderArgument.front() != '/')
        folderArgument = "./" + folderArgument;
    // The working directory gets the folder as given, without the "./" prefix. Terminals with no
    // known folder option depend on it.
    LaunchPlan launch{*program, {}, std::string(folder)};
    if (kind == OpenAppKind::terminal)
        launch.arguments = terminalArguments(*program, folderArgument);
    else
        launch.arguments = {folderArgument};
    return launch;
}

// Follows the table's order, while the search follows the candidate list, so both must be kept in
// the same order for the names to reflect what is tried first. Editors without programs are left
// out.
std::string editorNames() {
    std::string names;
    for (const auto& editor : editorTable()) {
        if (editor.programs.empty())
            continue;
        if (!names.empty())
            names += ", ";
        names += editor.name;
    }
    return names;
}

} // namespace veltrip::OpenAppLauncher
