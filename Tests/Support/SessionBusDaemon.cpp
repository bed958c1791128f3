#include "SessionBusDaemon.h"

#include "EventCeiling.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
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
    if (pid_ > 0) {
        ::kill(-pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

void writeServiceFile(const std::string& folder, const std::string& name, const std::string& command) {
    std::ofstream out(folder + "/" + name + ".service");
    out << "[D-BUS Service]\nName=" << name << "\nExec=" << command << "\n";
}

} // namespace veltrip::testing
