#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veltrip {

namespace Doorbell {
class Listener;
}

// One running app per user. The running instance holds an exclusive flock on a lock file in the
// runtime folder ($XDG_RUNTIME_DIR/veltrip/<name>.lock) for as long as it lives; the kernel drops the
// lock when the process ends, however it ends, so a crash never leaves a stale "running" behind.
class AppInstance {
public:
    // Becomes the running instance named `name`; none when another process already is, or when there
    // is no usable runtime folder to hold the lock.
    static std::unique_ptr<AppInstance> claim(const std::string& name);
    // Whether some process (this one included) is the running instance named `name`.
    static bool isRunning(const std::string& name);
    // Asks the running instance to come forward, as when the user starts the app again. Harmless
    // when none runs.
    static void requestReopen(const std::string& name);
    static std::optional<std::string> lockFilePath(const std::string& name);

    ~AppInstance();
    AppInstance(const AppInstance&) = delete;
    AppInstance& operator=(const AppInstance&) = delete;

    // `handler` runs on a listener thread each time another start asks this instance to reopen.
    void observeReopen(std::function<void()> handler);

private:
    AppInstance(std::string name, int lockFd);

    std::string name_;
    int lockFd_;
    std::unique_ptr<Doorbell::Listener> reopenListener_;
};

} // namespace veltrip
