#include "XDesktop.h"

#include "EventCeiling.h"
#include "InternAtom.h"
#include "Waiting.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

namespace veltrip::testing {

namespace {

void stop(int pid, const char* what) {
    Waiting::endChild(pid, SIGTERM, what);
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

// Whether the window manager answers a request it can only answer from its event loop: the frame
// it would give a window (_NET_REQUEST_FRAME_EXTENTS). It announces itself before it has finished
// starting, and a test window mapped in between waits for all of its start-up, which on a busy
// machine can outlast the test's wait.
bool windowManagerAnswers(const std::string& display, std::chrono::steady_clock::time_point deadline) {
    xcb_connection_t* xcb = xcb_connect(display.c_str(), nullptr);
    bool answered = false;
    if (xcb_connection_has_error(xcb) == 0) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
        const auto atom = [&](const char* name) { return internAtom(xcb, name); };
        const xcb_window_t probe = xcb_generate_id(xcb);
        xcb_create_window(xcb, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = probe;
        request.type = atom("_NET_REQUEST_FRAME_EXTENTS");
        const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
        // Asked again now and then: a request that comes while it starts may go unanswered.
        for (int poll = 0; !answered && std::chrono::steady_clock::now() < deadline; ++poll) {
            if (poll % 25 == 0)
                xcb_send_event(xcb, 0, root,
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                               reinterpret_cast<const char*>(&request));
            auto* value = xcb_get_property_reply(
                xcb, xcb_get_property(xcb, 0, probe, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
            answered = value != nullptr && xcb_get_property_value_length(value) == 16;
            std::free(value);
            if (!answered)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        xcb_destroy_window(xcb, probe);
    }
    xcb_disconnect(xcb);
    return answered;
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
        stop(windowManager_, "openbox");
        stop(server_, "Xvfb");
        windowManager_ = server_ = -1;
        display_.clear();
        start(options);
    }
    if (ready_) {
        environment_.set("DISPLAY", display_);
        environment_.unset("WAYLAND_DISPLAY");
    }
}

void XDesktop::start(const Options& options) {
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    server_ = ::fork();
    if (server_ == 0) {
        ::close(ready[0]);
        // -noreset: a server resets when its last client leaves and drops connections made meanwhile,
        // which would catch the test's first connection after the check below.
        std::vector<std::string> arguments = {"Xvfb",      "-displayfd", std::to_string(ready[1]),
                                              "-nolisten", "tcp",        "-noreset"};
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
    while (::poll(&wait, 1, eventCeilingMilliseconds) > 0) {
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
    const auto deadline = std::chrono::steady_clock::now() + eventCeiling;
    while (!windowManagerRuns(display_) && std::chrono::steady_clock::now() < deadline) {
        // A window manager that gave up will not announce itself.
        if (::waitpid(windowManager_, nullptr, WNOHANG) == windowManager_) {
            windowManager_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ready_ = windowManagerRuns(display_) && windowManagerAnswers(display_, deadline);
}

XDesktop::~XDesktop() {
    for (auto process = processes_.rbegin(); process != processes_.rend(); ++process)
        Waiting::endChild(process->first, SIGTERM, process->second);
    bus_.reset();
    stop(windowManager_, "openbox");
    stop(server_, "Xvfb");
}

bool XDesktop::startSessionBus(FileManager fileManager, Accessibility accessibility) {
    // What the bus starts (GNOME Files) keeps its settings in memory, talks to no accessibility
    // bus, draws without OpenGL and skips its first-run media plugin scan: shader compiles and the
    // scan each take half a minute on a busy machine. Nemo's settings live in a file of the home
    // instead, so that another program's change reaches it, as the app's does on a user's desktop.
    environment_.set("GSETTINGS_BACKEND", fileManager == FileManager::nemo ? "keyfile" : "memory");
    if (accessibility == Accessibility::off) {
        environment_.set("NO_AT_BRIDGE", "1");
        environment_.set("GTK_A11Y", "none");
    }
    environment_.set("GSK_RENDERER", "cairo");
    environment_.set("GST_REGISTRY_UPDATE", "no");
    const char* home = std::getenv("HOME");
    if (home == nullptr)
        return false;
    environment_.set("GST_REGISTRY", std::string(home) + "/.cache/gstreamer-registry.bin");
    // Only the file manager the test asked for and the services it uses. A desktop machine offers
    // more under the same names (GNOME Files, Nemo and Thunar each claim FileManager1, and the bus
    // would start any one of them) and more that a file manager would start (GNOME Files' search
    // indexer), which on a busy machine delay its window by minutes.
    std::string command = "/usr/bin/nautilus --gapplication-service";
    // What the bus starts gets these on top of the test's own.
    std::map<std::string, std::string> environment;
    switch (fileManager) {
    case FileManager::gnomeFiles:
        break;
    case FileManager::nemo:
        command = "/usr/bin/nemo --no-default-window";
        break;
    case FileManager::thunar:
        command = "/usr/bin/thunar --daemon";
        break;
    case FileManager::dolphin:
        // Starts a process per window it is asked for; the first keeps the name. A Qt program draws
        // on this display only when told so: tests may run with Qt's offscreen platform.
        command = "/usr/bin/dolphin --daemon";
        environment = {{"QT_QPA_PLATFORM", "xcb"}, {"XDG_CURRENT_DESKTOP", "KDE"}};
        break;
    }
    bus_ = std::make_unique<SharedSessionBus>(
        std::map<std::string, std::string>{{"org.freedesktop.FileManager1", command}},
        std::vector<std::string>{"org.gnome.Nautilus", "org.gtk.vfs.Daemon", "org.gtk.vfs.Metadata",
                                 "ca.desrt.dconf", "org.xfce.Xfconf"},
        environment);
    if (bus_->address().empty())
        return false;
    environment_.set("DBUS_SESSION_BUS_ADDRESS", bus_->address());
    return true;
}

bool XDesktop::startAccessibilityBus() {
    return bus_ != nullptr && bus_->startAccessibilityBus();
}

pid_t XDesktop::run(const std::vector<std::string>& arguments) {
    const pid_t child = ::fork();
    if (child == 0) {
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
    // Here too, so that the group exists before anything may signal it.
    ::setpgid(child, child);
    processes_.emplace_back(child, arguments.front());
    return child;
}

void XDesktop::end(pid_t program) {
    const auto found = std::find_if(processes_.begin(), processes_.end(),
                                    [program](const auto& process) { return process.first == program; });
    if (found == processes_.end())
        return;
    const std::string name = found->second;
    processes_.erase(found);
    Waiting::endChild(program, SIGTERM, name);
}

void XDesktop::typeChord(const std::vector<std::uint32_t>& keysyms) {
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

bool XDesktop::keyboardGrabbed() {
    xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_grab_server(connection);
    auto* reply = xcb_grab_keyboard_reply(
        connection,
        xcb_grab_keyboard(connection, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    const bool grabbed = reply != nullptr && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    if (reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS)
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    std::free(reply);
    xcb_ungrab_server(connection);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
    return grabbed;
}

void XDesktop::click(int x, int y, std::uint8_t button) {
    xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, root, 0, 0, 0);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

bool XDesktop::dragPointer(int fromX, int fromY, int toX, int toY, const std::function<bool()>& letGo,
                           std::chrono::milliseconds ceiling) {
    xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Each step waits for the server to have handled it before the pause starts; the pauses are a
    // hand's pace, not waits for the programs, which are waited for through `letGo`.
    const auto step = [&](std::uint8_t type, std::uint8_t detail, int x, int y, int pauseMilliseconds) {
        xcb_test_fake_input(connection, type, detail, XCB_CURRENT_TIME, root, static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y), 0);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMilliseconds));
    };
    constexpr std::uint8_t leftButton = 1;
    constexpr int frameMilliseconds = 16;
    constexpr int pointsPerFrame = 12;
    step(XCB_MOTION_NOTIFY, 0, fromX, fromY, 100);
    step(XCB_BUTTON_PRESS, leftButton, fromX, fromY, 100);
    const int distance = std::max(std::abs(toX - fromX), std::abs(toY - fromY));
    const int steps = std::max(8, distance / pointsPerFrame);
    for (int i = 1; i <= steps; ++i)
        step(XCB_MOTION_NOTIFY, 0, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps,
             frameMilliseconds);
    const auto deadline = std::chrono::steady_clock::now() + ceiling;
    bool shown = false;
    for (int tremor = 1; !(shown = letGo()) && std::chrono::steady_clock::now() < deadline; ++tremor)
        step(XCB_MOTION_NOTIFY, 0, toX + tremor % 2, toY, 50);
    step(XCB_BUTTON_RELEASE, leftButton, toX, toY, 0);
    xcb_disconnect(connection);
    return shown;
}

std::string XDesktop::pointerCursor() {
    xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
    std::free(
        xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 4, 0), nullptr));
    auto* reply = xcb_xfixes_get_cursor_image_and_name_reply(
        connection, xcb_xfixes_get_cursor_image_and_name(connection), nullptr);
    std::string name;
    if (reply != nullptr)
        name.assign(xcb_xfixes_get_cursor_image_and_name_name(reply),
                    xcb_xfixes_get_cursor_image_and_name_name_length(reply));
    std::free(reply);
    xcb_disconnect(connection);
    return name;
}

std::pair<int, int> XDesktop::toScreen(std::uint32_t window, int x, int y) {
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

std::optional<XDesktop::Frame> XDesktop::frameOf(std::uint32_t window) {
    xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t extentsAtom = internAtom(connection, "_NET_FRAME_EXTENTS");
    // One round of questions, so that the three answers describe one moment of the server.
    const auto whereCookie = xcb_translate_coordinates(connection, window, root, 0, 0);
    const auto sizeCookie = xcb_get_geometry(connection, window);
    const auto extentsCookie = xcb_get_property(connection, 0, window, extentsAtom, XCB_ATOM_CARDINAL, 0, 4);
    auto* where = xcb_translate_coordinates_reply(connection, whereCookie, nullptr);
    auto* size = xcb_get_geometry_reply(connection, sizeCookie, nullptr);
    auto* extents = xcb_get_property_reply(connection, extentsCookie, nullptr);
    std::optional<Frame> frame;
    if (where != nullptr && size != nullptr && extents != nullptr &&
        xcb_get_property_value_length(extents) == 16) {
        // Left, right, top, bottom.
        const auto* widths = static_cast<const std::uint32_t*>(xcb_get_property_value(extents));
        frame = Frame{.x = where->dst_x - static_cast<int>(widths[0]),
                      .y = where->dst_y - static_cast<int>(widths[2]),
                      .width = size->width + static_cast<int>(widths[0] + widths[1]),
                      .height = size->height + static_cast<int>(widths[2] + widths[3])};
    }
    std::free(where);
    std::free(size);
    std::free(extents);
    xcb_disconnect(connection);
    return frame;
}

} // namespace veltrip::testing
