#pragma once

#include <map>
#include <string>
#include <vector>

namespace veltrip::testing {

// A D-Bus session bus daemon of the test's own, ended with the object together with the services it
// started. Only the service folders given are searched for activatable services, and activated
// services get `environment` on top of the test's own.
class SessionBusDaemon {
public:
    explicit SessionBusDaemon(const std::string& workFolder,
                              const std::vector<std::string>& serviceFolders = {},
                              const std::map<std::string, std::string>& environment = {});
    ~SessionBusDaemon();
    SessionBusDaemon(const SessionBusDaemon&) = delete;
    SessionBusDaemon& operator=(const SessionBusDaemon&) = delete;

    // Empty when the daemon did not start.
    const std::string& address() const { return address_; }

    // Reads its service folders again, so that services written or removed since are known; answers
    // whether the daemon did.
    bool reload() const;
    // Ends every service it started and waits until they have gone; the daemon goes on.
    void endServices() const;

private:
    int pid_ = -1;
    std::string address_;
};

// Writes an activatable service file for `name` that runs `command` into `folder`.
void writeServiceFile(const std::string& folder, const std::string& name, const std::string& command);

} // namespace veltrip::testing
