#pragma once

#include "VeltripCore/Destinations/OpenAppKind.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which program stands for an open-in tool on this desktop, and how to start it in a folder. Pure:
// the environment and the executable test arrive as parameters.
namespace veltrip::OpenAppLauncher {

// The parts of the process environment that decide the choice.
struct Environment {
    std::string path;                    // $PATH
    std::optional<std::string> terminal; // $TERMINAL

    static Environment current();
    bool operator==(const Environment&) const = default;
};

using IsExecutable = std::function<bool(const std::string& absolutePath)>;

// A program with its arguments, never a shell line.
struct LaunchPlan {
    std::string program; // absolute path
    std::vector<std::string> arguments;
    std::string workingDirectory;

    bool operator==(const LaunchPlan&) const = default;
};

// The first directory of PATH holding an executable `name`; a name with a "/" is taken as it is.
std::optional<std::string> findProgram(std::string_view name, std::string_view pathVariable,
                                       const IsExecutable& isExecutable);

// The absolute path of the program that stands for `kind`, when one is installed. The terminal is
// $TERMINAL, then x-terminal-emulator, then the common terminals; the editor the first installed
// of the editor candidates in their order. iTerm exists only on the other system.
std::optional<std::string> installedProgram(OpenAppKind kind, const Environment& environment,
                                            const IsExecutable& isExecutable);

// The editors that can stand for the editor tool here, by name, in the order they are tried:
// "VS Code, Cursor, Sublime Text, Zed".
std::string editorNames();

// How to open `folder` with the installed program of `kind`; none when nothing is installed.
std::optional<LaunchPlan> plan(OpenAppKind kind, std::string_view folder, const Environment& environment,
                               const IsExecutable& isExecutable);

} // namespace veltrip::OpenAppLauncher
