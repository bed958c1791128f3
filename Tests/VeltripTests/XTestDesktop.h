#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace veltrip::testing {

// A private X desktop for one test: Xvfb on a free display (DISPLAY points at it), and on request a
// window manager, a session bus (DBUS_SESSION_BUS_ADDRESS points at it) and programs started on
// them. Everything started here ends with the object, newest first.
class XTestDesktop {
public:
    XTestDesktop() = default;
    ~XTestDesktop();
    XTestDesktop(const XTestDesktop&) = delete;
    XTestDesktop& operator=(const XTestDesktop&) = delete;

    // False when Xvfb could not be started.
    bool start();
    // openbox, waited for until it manages the screen.
    bool startWindowManager();
    // A dbus-daemon of its own, which starts services (a file manager) on demand. Call it after
    // the temporary home is in place.
    bool startSessionBus();
    // A program on this display and bus, ended with the desktop.
    pid_t run(const std::vector<std::string>& arguments);

    // Presses the keys (keysyms) in order through XTest and lets go of them in reverse, as a person
    // types a shortcut; the X server has handled them when it returns.
    void typeChord(const std::vector<std::uint32_t>& keysyms);

    // Presses the left button at `from`, moves the pointer half way to `to` in small steps and the
    // rest at once, nudges it there a few times while the target makes up its mind, and lets go,
    // pausing between the steps as a hand would. It blocks until the button is up; it uses a
    // connection of its own, so it may run on a thread while the test's own event loop serves the drag.
    void dragPointer(int fromX, int fromY, int toX, int toY);

    // Where a point of a window is on the screen, as the server has it now (the window manager may
    // have placed the window elsewhere than its program asked).
    std::pair<int, int> toScreen(std::uint32_t window, int x, int y);

    const std::string& display() const { return display_; }

private:
    // Starts `arguments` and reads the first line it writes to the descriptor it is told in
    // `fdArgument` (its "-displayfd" / "--print-address").
    pid_t startAndReadLine(std::vector<std::string> arguments, const std::string& fdArgument,
                           std::string& line);

    std::vector<pid_t> processes_;
    std::string display_;
};

} // namespace veltrip::testing
