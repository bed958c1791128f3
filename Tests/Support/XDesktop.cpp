#include "XDesktop.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace veltrip::testing {

namespace {

void stop(int pid) {
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
}

// Whether a window manager announces itself on the root window (_NET_SUPPORTING_WM_CHECK).
bool windowManagerRuns(const std::string& display) {
    xcb_connection_t* xcb = xcb_connect(display.c_str(), nullptr);
    bool runs = false;
    if (xcb_connection_has_error(xcb) == 0) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
        const char* name = "_NET_SUPPORTING_WM_CHECK";
        auto* atom = xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 1, std::strlen(name), name), nullptr);
        if (atom != nullptr && atom->atom != XCB_ATOM_NONE) {
            auto* value = xcb_get_property_reply(
                xcb, xcb_get_property(xcb, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            runs = value != nullptr && xcb_get_property_value_length(value) == 4;
            std::free(value);
        }
        std::free(atom);
    }
    xcb_disconnect(xcb);
    return runs;
}

bool canConnect(const std::string& display) {
    xcb_connection_t* xcb = xcb_connect(display.c_str(), nullptr);
    const bool connected = xcb_connection_has_error(xcb) == 0;
    xcb_disconnect(xcb);
    return connected;
}

} // namespace

XDesktop::XDesktop(const Options& options) {
    // Servers of other tests start beside this one and now and then take the display number it
    // was handed, so that nothing can open it: then it starts afresh on another.
    for (int attempt = 0; attempt < 3 && !ready_; ++attempt) {
        stop(windowManager_);
        stop(server_);
        windowManager_ = server_ = -1;
        display_.clear();
        start(options);
    }
}

void XDesktop::start(const Options& options) {
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    server_ = ::fork();
    if (server_ == 0) {
        ::close(ready[0]);
        std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(ready[1]), "-nolisten",
                                              "tcp"};
        for (std::size_t i = 0; i < options.screens.size(); ++i) {
            arguments.push_back("-screen");
            arguments.push_back(std::to_string(i));
            arguments.push_back(options.screens[i]);
        }
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execvp("Xvfb", argv.data());
        ::_exit(127);
    }
    ::close(ready[1]);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    while (::poll(&wait, 1, 20000) > 0) {
        char c;
        if (::read(ready[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    ::close(ready[0]);
    if (number.empty() || !canConnect(":" + number))
        return;
    display_ = ":" + number;
    if (!options.windowManager) {
        ready_ = true;
        return;
    }
    windowManager_ = ::fork();
    if (windowManager_ == 0) {
        ::setenv("DISPLAY", display_.c_str(), 1);
        ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!windowManagerRuns(display_) && std::chrono::steady_clock::now() < deadline) {
        // A window manager that gave up will not announce itself.
        if (::waitpid(windowManager_, nullptr, WNOHANG) == windowManager_) {
            windowManager_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ready_ = windowManagerRuns(display_);
}

XDesktop::~XDesktop() {
    stop(windowManager_);
    stop(server_);
}

} // namespace veltrip::testing
