#include "SharedSessionBus.h"

#include "EventCeiling.h"
#include "SessionBusDaemon.h"
#include "TempHome.h"
#include "Waiting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace veltrip::testing {

namespace {

// The one bus of the process and the folder it lives in.
struct ProcessBus {
    ~ProcessBus() {
        // A child forked by a test that ends through exit() runs this too: only the process that
        // started the bus ends it.
        if (::getpid() != owner) {
            static_cast<void>(daemon.release());
            return;
        }
        Waiting::endChild(accessibility, SIGTERM, "at-spi-bus-launcher");
        daemon.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    bool start() {
        if (daemon != nullptr)
            return !daemon->address().empty();
        std::string pattern = std::filesystem::temp_directory_path().string() + "/veltrip-test-bus-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            return false;
        folder = pattern;
        owner = ::getpid();
        std::filesystem::create_directories(services());
        daemon = std::make_unique<SessionBusDaemon>(folder, std::vector<std::string>{services()});
        return !daemon->address().empty();
    }

    std::string services() const { return folder + "/services"; }
    std::string launcher() const { return folder + "/launch"; }

    std::string folder;
    pid_t owner = -1;
    std::unique_ptr<SessionBusDaemon> daemon;
    bool lent = false;
    // The accessibility bus's launcher, in a process group of its own with the bus it starts.
    pid_t accessibility = -1;
};

ProcessBus& processBus() {
    static ProcessBus bus;
    return bus;
}

// One word for sh.
std::string quoted(const std::string& word) {
    std::string out = "'";
    for (const char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A program that runs its arguments with exactly this environment, whatever the bus daemon's own
// is: the daemon was started with the first test's, and each test brings its own home and display.
void writeLauncher(const std::string& path, const std::map<std::string, std::string>& environment) {
    {
        std::ofstream out(path, std::ios::trunc);
        out << "#!/bin/sh\nexec /usr/bin/env -i";
        for (const auto& [name, value] : environment)
            out << " \\\n  " << quoted(name + "=" + value);
        out << " \\\n  \"$@\"\n";
    }
    ::chmod(path.c_str(), 0755);
}

// The system's service file for `name`, starting its program through the launcher.
void copySystemService(const std::string& name, const std::string& folder, const std::string& launcher) {
    std::ifstream in("/usr/share/dbus-1/services/" + name + ".service");
    if (!in)
        return;
    std::ofstream out(folder + "/" + name + ".service");
    for (std::string line; std::getline(in, line);)
        out << (line.rfind("Exec=", 0) == 0 ? "Exec=" + launcher + " " + line.substr(5) : line) << "\n";
}

// The process that owns `name` on the process's bus, as the bus says; none when nobody owns it.
std::optional<pid_t> ownerOf(const std::string& address, const std::string& name) {
    const auto answer = runProcess({"/usr/bin/dbus-send", "--bus=" + address, "--print-reply",
                                    "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name});
    const auto at = answer.output.find("uint32 ");
    if (answer.exitCode != 0 || at == std::string::npos)
        return std::nullopt;
    return static_cast<pid_t>(std::stol(answer.output.substr(at + 7)));
}

// Ends whoever still owns `name`, asking first, until the bus says nobody does.
void endOwnerOf(const std::string& name) {
    const std::string& address = processBus().daemon->address();
    const auto start = std::chrono::steady_clock::now();
    // The test's own process may own a name it stands in for; it ends with the test, not here.
    for (auto owner = ownerOf(address, name); owner && *owner != ::getpid(); owner = ownerOf(address, name)) {
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited > eventCeiling) {
            ADD_FAILURE() << name << " (pid " << *owner << ") still owned its name on the test bus after "
                          << std::chrono::duration_cast<std::chrono::seconds>(eventCeiling).count() << " s";
            return;
        }
        ::kill(*owner, waited > std::chrono::seconds(5) ? SIGKILL : SIGTERM);
        ::kill(*owner, SIGCONT);
        Waiting::forProcessEnd(*owner, std::chrono::seconds(1));
    }
}

} // namespace

SharedSessionBus::SharedSessionBus(const std::map<std::string, std::string>& services,
                                   const std::vector<std::string>& systemServices,
                                   const std::map<std::string, std::string>& environment) {
    ProcessBus& bus = processBus();
    if (bus.lent || !bus.start())
        return;
    std::map<std::string, std::string> launched;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        const auto equals = variable.find('=');
        if (equals != std::string::npos)
            launched[variable.substr(0, equals)] = variable.substr(equals + 1);
    }
    launched["DBUS_SESSION_BUS_ADDRESS"] = bus.daemon->address();
    for (const auto& [name, value] : environment)
        launched[name] = value;
    writeLauncher(bus.launcher(), launched);
    for (const auto& [name, command] : services)
        writeServiceFile(bus.services(), name, bus.launcher() + " " + command);
    for (const auto& name : systemServices)
        copySystemService(name, bus.services(), bus.launcher());
    if (!bus.daemon->reload())
        return;
    bus.lent = true;
    address_ = bus.daemon->address();
}

SharedSessionBus::~SharedSessionBus() {
    if (address_.empty())
        return;
    ProcessBus& bus = processBus();
    bus.daemon->endServices();
    // A service can leave the daemon's process group, and one whose display is gone may take its time
    // to notice: the next test's call would reach it, still holding its name, instead of starting the
    // service afresh on that test's display.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(bus.services(), ignored))
        endOwnerOf(entry.path().stem().string());
    for (const auto& entry : std::filesystem::directory_iterator(bus.services(), ignored))
        std::filesystem::remove(entry.path(), ignored);
    bus.daemon->reload();
    bus.lent = false;
}

bool SharedSessionBus::startAccessibilityBus() {
    if (address_.empty())
        return false;
    ProcessBus& bus = processBus();
    if (bus.accessibility > 0)
        return ::waitpid(bus.accessibility, nullptr, WNOHANG) == 0;
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
        // It outlives this test's display and home: tied to no display, it is found through the
        // session bus, and it keeps its socket beside the bus's.
        ::unsetenv("DISPLAY");
        const std::string runtime = bus.folder + "/run";
        ::mkdir(runtime.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::execl("/usr/libexec/at-spi-bus-launcher", "at-spi-bus-launcher", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (child < 0)
        return false;
    ::setpgid(child, child);
    bus.accessibility = child;
    return true;
}

} // namespace veltrip::testing
