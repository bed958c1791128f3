#pragma once

#include "EventCeiling.h"
#include "ScopedEnvironment.h"
#include "SharedSessionBus.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace veltrip::testing {

// An X11 desktop of the test's own: an Xvfb server (DISPLAY points at it) and, when asked, the
// openbox window manager on it, a session bus that starts the file manager on demand, and programs
// started on them. Everything ends with the object, newest first.
class XDesktop {
public:
    struct Options {
        // Each an Xvfb screen, "WIDTHxHEIGHTxDEPTH".
        std::vector<std::string> screens = {"1280x800x24"};
        bool windowManager = true;
    };

    XDesktop() : XDesktop(Options{}) {}
    explicit XDesktop(const Options& options);
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    // ":N"; empty when the server did not start.
    const std::string& display() const { return display_; }
    // The server runs and, when one was asked for, the window manager has taken the screen.
    bool ready() const { return ready_; }
    // The Xvfb process, for a test that makes the display stop answering.
    pid_t serverProcess() const { return server_; }

    // The program the bus starts for org.freedesktop.FileManager1.
    enum class FileManager { gnomeFiles, nemo, thunar, dolphin };

    // Whether the programs the bus starts talk to the accessibility bus. Off, GTK's file managers
    // start sooner; on, a test can find their menu items as a screen reader does.
    enum class Accessibility { off, on };

    // The process's session bus, lent to this desktop: it starts the file manager and the services
    // it uses on demand, on this display and with the test's home; DBUS_SESSION_BUS_ADDRESS points
    // at it. Call it once the temporary home is in place. What it started ends with the desktop.
    bool startSessionBus(FileManager fileManager = FileManager::gnomeFiles,
                         Accessibility accessibility = Accessibility::off);
    // The accessibility bus, on the session bus: started by the first desktop of the process that asks,
    // it stays for the rest of the process (Qt keeps its connection to the first one).
    bool startAccessibilityBus();
    // A program on this display and bus in a process group of its own, ended with the desktop.
    pid_t run(const std::vector<std::string>& arguments);
    // Ends a program started by run() before the desktop ends, and waits for it (endCeiling: past it,
    // the program is killed and the test fails).
    void end(pid_t program);

    // Presses the keys (keysyms) in order through XTest and lets go of them in reverse, as a person
    // types a shortcut; the X server has handled them when it returns.
    void typeChord(const std::vector<std::uint32_t>& keysyms);

    // Whether a program holds the keyboard grab, as a popup menu does once it takes the keys: asked by
    // trying to grab it with the server held, so that no program's own grab can fall between the
    // try and its release.
    bool keyboardGrabbed();

    // Presses and lets go of a mouse button (1 left, 3 right) at a point of the screen, with the
    // pointer staying there; the X server has handled it when it returns.
    void click(int x, int y, std::uint8_t button = 1);

    // Drags with the left button as a hand does: presses at `from`, moves to `to` a little at a time
    // at a hand's pace, and keeps the pointer there, trembling by a point, until `letGo` holds (as a
    // person waits for the pointer to show that the drop will be taken) or `ceiling` has passed, and
    // lets go either way. Answers whether `letGo` held. It blocks until the button is up and uses a
    // connection of its own, so it may run on a thread while the test's event loop serves the drag.
    bool dragPointer(int fromX, int fromY, int toX, int toY, const std::function<bool()>& letGo,
                     std::chrono::milliseconds ceiling = eventCeiling);

    // The name of the cursor the pointer shows now, as the server has it: drag sources name theirs
    // ("dnd-copy" while the target under the pointer takes the drop); empty for an unnamed one.
    std::string pointerCursor();

    // Where a point of a window is on the screen, as the server has it now (the window manager may
    // have placed the window elsewhere than its program asked).
    std::pair<int, int> toScreen(std::uint32_t window, int x, int y);

    // A window's frame on the screen as the server has it now: where the client area is, widened by
    // the borders and title bar the window manager says it drew (_NET_FRAME_EXTENTS). None until
    // the window manager has framed the window.
    struct Frame {
        int x = 0, y = 0, width = 0, height = 0;
    };
    std::optional<Frame> frameOf(std::uint32_t window);

private:
    void start(const Options& options);

    // What the desktop set in the environment, put back when it goes.
    ScopedEnvironment environment_;
    int server_ = -1;
    int windowManager_ = -1;
    std::unique_ptr<SharedSessionBus> bus_;
    // Each program run() started and its first argument.
    std::vector<std::pair<pid_t, std::string>> processes_;
    std::string display_;
    bool ready_ = false;
};

} // namespace veltrip::testing
