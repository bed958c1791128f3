#pragma once

#include <map>
#include <string>
#include <vector>

namespace veltrip::testing {

// The test process's session bus, lent to one test at a time.
//
// Qt connects to the session bus once and keeps that connection, and the accessibility bridge
// made on it, for the life of the process: a bus of a test's own would leave every later test in
// the process talking to a bus that has gone. So a process has one bus, started for the first test
// that asks and ended with the process. Each test says what the bus may start for it and with what
// environment; when it lets the bus go, what the bus started for it ends and its services are
// forgotten, so the next test finds the bus as the first one did.
class SharedSessionBus {
public:
    // `services`: service name → the command that starts it; `systemServices`: names whose
    // service files the system installed (/usr/share/dbus-1/services), offered as they are. What
    // the bus starts gets the test's environment as it is now, with `environment` on top.
    SharedSessionBus(const std::map<std::string, std::string>& services,
                     const std::vector<std::string>& systemServices,
                     const std::map<std::string, std::string>& environment);
    ~SharedSessionBus();
    SharedSessionBus(const SharedSessionBus&) = delete;
    SharedSessionBus& operator=(const SharedSessionBus&) = delete;

    // Empty when the bus did not start, or when another test of the process holds it.
    const std::string& address() const { return address_; }

    // The session's accessibility bus, as a session with a screen reader has it, started once and
    // kept for the rest of the process like the session bus: Qt's accessibility bridge keeps its
    // connection to the first one it found. Answers whether it was started.
    bool startAccessibilityBus();

private:
    std::string address_;
};

} // namespace veltrip::testing
