#include "XTestDesktop.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace veltrip::testing {

namespace {

constexpr int startTimeoutMilliseconds = 20000;

void execute(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Its own process group, so that what it starts ends with it.
    ::setpgid(0, 0);
    const int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(devNull, STDERR_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

bool hasWindowManagerCheck(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t check) {
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool present = reply != nullptr && xcb_get_property_value_length(reply) == 4;
    std::free(reply);
    return present;
}

// Waits, on the root window's property changes, for a window manager to announce itself.
bool waitForWindowManager(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    bool runs = false;
    if (xcb_connection_has_error(connection) == 0) {
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        auto* atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(startTimeoutMilliseconds);
        pollfd wait{xcb_get_file_descriptor(connection), POLLIN, 0};
        while (!(runs = hasWindowManagerCheck(connection, root, atom->atom))) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
                break;
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
                std::free(event);
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return runs;
}

} // namespace

XTestDesktop::~XTestDesktop() {
    for (auto process = processes_.rbegin(); process != processes_.rend(); ++process) {
        ::kill(-*process, SIGTERM);
        ::waitpid(*process, nullptr, 0);
    }
}

pid_t XTestDesktop::startAndReadLine(std::vector<std::string> arguments, const std::string& fdArgument,
                                     std::string& line) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        // Above the standard streams, which execute() replaces.
        const int fd = ::fcntl(ready[1], F_DUPFD, 10);
        if (fdArgument.back() == '=')
            arguments.insert(arguments.begin() + 1, fdArgument + std::to_string(fd));
        else
            arguments.insert(arguments.begin() + 1, {fdArgument, std::to_string(fd)});
        execute(arguments);
    }
    ::close(ready[1]);
    line.clear();
    pollfd wait{ready[0], POLLIN, 0};
    while (::poll(&wait, 1, startTimeoutMilliseconds) > 0) {
        char c;
        if (::read(ready[0], &c, 1) != 1 || c == '\n')
            break;
        line += c;
    }
    ::close(ready[0]);
    processes_.push_back(child);
    return child;
}

bool XTestDesktop::start() {
    std::string number;
    startAndReadLine({"Xvfb", "-nolisten", "tcp", "-screen", "0", "1280x800x24"}, "-displayfd", number);
    if (number.empty())
        return false;
    display_ = ":" + number;
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    return true;
}

bool XTestDesktop::startWindowManager() {
    run({"openbox", "--sm-disable"});
    return waitForWindowManager(display_);
}

bool XTestDesktop::startSessionBus() {
    // What the bus starts (GNOME Files) keeps its settings in memory, talks to no accessibility
    // bus, draws without OpenGL and skips its first-run media plugin scan: shader compiles and the
    // scan each take half a minute on a busy machine.
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    ::setenv("GTK_A11Y", "none", 1);
    ::setenv("GSK_RENDERER", "cairo", 1);
    ::setenv("GST_REGISTRY_UPDATE", "no", 1);
    if (const char* home = std::getenv("HOME"))
        ::setenv("GST_REGISTRY", (std::string(home) + "/.cache/gstreamer-registry.bin").c_str(), 1);
    std::string address;
    startAndReadLine({"dbus-daemon", "--session", "--nofork"}, "--print-address=", address);
    if (address.empty())
        return false;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return true;
}

void XTestDesktop::typeChord(const std::vector<std::uint32_t>& keysyms) {
    xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    std::vector<xcb_keycode_t> keycodes;
    for (const std::uint32_t keysym : keysyms) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        keycodes.push_back(codes != nullptr ? codes[0] : 0);
        std::free(codes);
    }
    for (const xcb_keycode_t code : keycodes)
        xcb_test_fake_input(connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (auto code = keycodes.rbegin(); code != keycodes.rend(); ++code)
        xcb_test_fake_input(connection, XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_key_symbols_free(symbols);
    xcb_disconnect(connection);
}

void XTestDesktop::dragPointer(int fromX, int fromY, int toX, int toY) {
    xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Each step waits for the server to have handled it before the pause starts.
    const auto step = [&](std::uint8_t type, std::uint8_t detail, int x, int y, int pauseMilliseconds) {
        xcb_test_fake_input(connection, type, detail, XCB_CURRENT_TIME, root, static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y), 0);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMilliseconds));
    };
    constexpr std::uint8_t leftButton = 1;
    step(XCB_MOTION_NOTIFY, 0, fromX, fromY, 100);
    step(XCB_BUTTON_PRESS, leftButton, fromX, fromY, 100);
    // Out of the source in steps, then into the target in one move and on by a point a few times,
    // pausing for its answer each time. A target may turn down the first position while it reads
    // the dragged data and take the drop only at a later one (GTK 4 programs do), and Qt's drag
    // source sends no new position before the last one was answered, so a move made sooner is lost.
    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i)
        step(XCB_MOTION_NOTIFY, 0, fromX + (toX - fromX) * i / (2 * steps),
             fromY + (toY - fromY) * i / (2 * steps), 25);
    for (int i = 0; i < 4; ++i)
        step(XCB_MOTION_NOTIFY, 0, toX + i % 2, toY, 300);
    step(XCB_BUTTON_RELEASE, leftButton, toX, toY, 0);
    xcb_disconnect(connection);
}

std::pair<int, int> XTestDesktop::toScreen(std::uint32_t window, int x, int y) {
    xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    auto* reply = xcb_translate_coordinates_reply(connection,
                                                  xcb_translate_coordinates(connection, window, root,
                                                                            static_cast<std::int16_t>(x),
                                                                            static_cast<std::int16_t>(y)),
                                                  nullptr);
    const std::pair<int, int> point =
        reply != nullptr ? std::pair<int, int>(reply->dst_x, reply->dst_y) : std::pair<int, int>(x, y);
    std::free(reply);
    xcb_disconnect(connection);
    return point;
}

pid_t XTestDesktop::run(const std::vector<std::string>& arguments) {
    const pid_t child = ::fork();
    if (child == 0)
        execute(arguments);
    processes_.push_back(child);
    return child;
}

} // namespace veltrip::testing
