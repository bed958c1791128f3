#include "VeltripPlatform/Doorbell.h"

#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/ReadableWatch.h"
#include "VeltripPlatform/XdgPaths.h"

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace veltrip::Doorbell {

namespace {

bool makeAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

std::optional<std::string> socketPath(const std::string& name) {
    const auto folder = XdgPaths::runtimeDir();
    if (!folder)
        return std::nullopt;
    return *folder + "/veltrip/" + name;
}

void ring(const std::string& name) {
    const auto path = socketPath(name);
    sockaddr_un address{};
    if (!path || !makeAddress(*path, address))
        return;
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    const char bell = 1;
    // Ringing with nobody listening is not an error, and a lost ring is made up by the next one.
    std::ignore = ::sendto(fd, &bell, 1, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(fd);
}

struct Listener::State {
    int socket = -1;
    std::unique_ptr<ReadableWatch> watch;

    ~State() {
        // The watch ends before the socket it reads is closed.
        watch.reset();
        if (socket >= 0)
            ::close(socket);
    }
};

Listener::Listener(const std::string& name, std::function<void()> onRing)
    : state_(std::make_unique<State>()) {
    const auto found = socketPath(name);
    sockaddr_un address{};
    if (!found || !makeAddress(*found, address))
        return;
    const std::string& path = *found;
    // Without the folder the socket cannot be bound, and the listener hears nothing.
    std::ignore = FileWrite::makeFolders(path.substr(0, path.rfind('/')), 0700);
    state_->socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (state_->socket < 0)
        return;
    ::unlink(path.c_str());
    if (::bind(state_->socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(state_->socket);
        state_->socket = -1;
        return;
    }
    ::chmod(path.c_str(), 0600);
    state_->watch = std::make_unique<ReadableWatch>(
        state_->socket, [socket = state_->socket, onRing = std::move(onRing)] {
            char buffer[64];
            // Several rings that arrive together are one reason to look; the queue is drained whole.
            bool rang = false;
            while (::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT) >= 0)
                rang = true;
            if (rang && onRing)
                onRing();
        });
}

Listener::~Listener() = default;

bool Listener::listening() const {
    return state_->watch && state_->watch->watching();
}

} // namespace veltrip::Doorbell
