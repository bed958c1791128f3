#include "SessionBusDaemon.h"

#include "EventCeiling.h"
#include "Waiting.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace veltrip::testing {

SessionBusDaemon::SessionBusDaemon(const std::string& workFolder,
                                   const std::vector<std::string>& serviceFolders,
                                   const std::map<std::string, std::string>& environment) {
    const std::string config = workFolder + "/session-bus.conf";
    {
        std::ofstream out(config);
        out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n  <type>session</type>\n  <listen>unix:dir="
            << workFolder << "</listen>\n";
        for (const auto& folder : serviceFolders)
            out << "  <servicedir>" << folder << "</servicedir>\n";
        // A service started on a busy machine takes longer than the bus's usual 25 s to take its name.
        out << "  <limit name=\"service_start_timeout\">" << eventCeiling.count() << "</limit>\n";
        out << "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
    }
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(ready[0]);
        // Its own process group, so that the services it starts end with it.
        ::setpgid(0, 0);
        for (const auto& [name, value] : environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        const std::string configArgument = "--config-file=" + config;
        const std::string printArgument = "--print-address=" + std::to_string(ready[1]);
        ::execlp("dbus-daemon", "dbus-daemon", "--nofork", configArgument.c_str(), printArgument.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Here too, so that the group exists before anything may signal it.
    ::setpgid(pid_, pid_);
    ::close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    while (::poll(&wait, 1, eventCeilingMilliseconds) > 0) {
        char c;
        if (::read(ready[0], &c, 1) != 1 || c == '\n')
            break;
        address_ += c;
    }
    ::close(ready[0]);
}

SessionBusDaemon::~SessionBusDaemon() {
    Waiting::endChild(pid_, SIGTERM, "dbus-daemon");
}

namespace {

// The processes of a process group, but its leader, that have not ended (zombies have).
std::vector<pid_t> groupMembers(pid_t group) {
    std::vector<pid_t> members;
    DIR* processes = ::opendir("/proc");
    if (processes == nullptr)
        return members;
    while (const dirent* entry = ::readdir(processes)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // Read by system calls: a process may end while it is read, which a stream reports by
        // throwing.
        const int file = ::open(("/proc/" + name + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0)
            continue;
        char buffer[1024];
        const ssize_t size = ::read(file, buffer, sizeof buffer);
        ::close(file);
        if (size <= 0)
            continue;
        const std::string stat(buffer, static_cast<std::size_t>(size));
        // "pid (comm) state ppid pgrp …": the command may hold spaces and parentheses.
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        pid_t processGroup = 0;
        fields >> state >> parent >> processGroup;
        const pid_t pid = std::stoi(name);
        if (processGroup == group && pid != group && state != 'Z' && state != 'X')
            members.push_back(pid);
    }
    ::closedir(processes);
    return members;
}

} // namespace

bool SessionBusDaemon::reload() const {
    if (address_.empty())
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string bus = "--bus=" + address_;
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDOUT_FILENO);
        ::execlp("dbus-send", "dbus-send", bus.c_str(), "--print-reply", "--dest=org.freedesktop.DBus",
                 "/org/freedesktop/DBus", "org.freedesktop.DBus.ReloadConfig", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (child < 0)
        return false;
    const int status = Waiting::forChildEnd(child, "dbus-send ReloadConfig");
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void SessionBusDaemon::endServices() const {
    if (pid_ <= 0)
        return;
    // The daemon reaps what it started; a service that does not end on being asked is made to.
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + eventCeiling;
    int signal = SIGTERM;
    for (auto members = groupMembers(pid_); !members.empty(); members = groupMembers(pid_)) {
        for (const pid_t member : members) {
            ::kill(member, signal);
            ::kill(member, SIGCONT);
        }
        if (std::chrono::steady_clock::now() > start + std::chrono::seconds(5))
            signal = SIGKILL;
        if (std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void writeServiceFile(const std::string& folder, const std::string& name, const std::string& command) {
    std::ofstream out(folder + "/" + name + ".service");
    out << "[D-BUS Service]\nName=" << name << "\nExec=" << command << "\n";
}

} // namespace veltrip::testing
