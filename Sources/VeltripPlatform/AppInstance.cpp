#include "VeltripPlatform/AppInstance.h"

#include "VeltripPlatform/Doorbell.h"
#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/XdgPaths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace veltrip {

namespace {

std::string reopenBellName(const std::string& name) {
    return name + ".reopen";
}

int lockNonBlocking(int fd, int operation) {
    int result;
    do
        result = ::flock(fd, operation | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result;
}

} // namespace

std::optional<std::string> AppInstance::lockFilePath(const std::string& name) {
    const auto folder = XdgPaths::runtimeDir();
    if (!folder)
        return std::nullopt;
    return *folder + "/veltrip/" + name + ".lock";
}

std::unique_ptr<AppInstance> AppInstance::claim(const std::string& name) {
    const auto path = lockFilePath(name);
    if (!path)
        return nullptr;
    // Without the folder the lock file cannot be opened, which is what is reported.
    std::ignore = FileWrite::makeFolders(path->substr(0, path->rfind('/')), 0700);
    // Close-on-exec: a program the app starts must not inherit, and so keep, the lock.
    int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    if (lockNonBlocking(fd, LOCK_EX) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<AppInstance>(new AppInstance(name, fd));
}

bool AppInstance::isRunning(const std::string& name) {
    const auto path = lockFilePath(name);
    if (!path)
        return false;
    int fd = ::open(path->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared lock is refused only while the running instance holds its exclusive one.
    const bool running = lockNonBlocking(fd, LOCK_SH) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return running;
}

void AppInstance::requestReopen(const std::string& name) {
    Doorbell::ring(reopenBellName(name));
}

AppInstance::AppInstance(std::string name, int lockFd) : name_(std::move(name)), lockFd_(lockFd) {}

AppInstance::~AppInstance() {
    reopenListener_.reset();
    ::close(lockFd_);
}

void AppInstance::observeReopen(std::function<void()> handler) {
    reopenListener_.reset();
    reopenListener_ = std::make_unique<Doorbell::Listener>(reopenBellName(name_), std::move(handler));
}

} // namespace veltrip
