#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Starts programs the user asked for (a terminal, an editor) as processes of their own: detached
// from the app, so they outlive it and never become its zombies, and always from an argument list,
// never through a shell.
namespace veltrip::ProcessStarter {

struct Result {
    pid_t pid = -1;    // the started program, when it started
    std::string error; // empty on success

    bool started() const { return error.empty(); }
};

// How a started program meets the desktop. One the user asked for comes to the front. One started
// behind the user's back (the menu program starting the agent) gets no startup-notification or
// activation token, so the desktop gives it no focus. Either reads and writes /dev/null: it holds no
// pipe of ours open after we are gone, and its chatter never lands in the app's own output.
enum class Presence { foreground, background };

// Runs `program` (an absolute path) with `arguments` in `workingDirectory`. Reports failure to
// change into the folder or to execute the program, not only failure to fork.
Result start(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& workingDirectory, Presence presence = Presence::foreground);

// A regular file this user may execute.
bool isExecutableFile(const std::string& path);
// The first executable file of that name in PATH's absolute folders.
std::optional<std::string> findOnPath(const std::string& name);

} // namespace veltrip::ProcessStarter
