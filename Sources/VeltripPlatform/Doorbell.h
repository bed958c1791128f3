#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veltrip {

// A content-free wake-up between processes: a UNIX datagram socket named after the bell in
// $XDG_RUNTIME_DIR/veltrip/ (a 0700 folder). Ringing a bell nobody listens to is not an error.
// Without a usable runtime folder there is no bell: rings go nowhere and nothing listens.
namespace Doorbell {

std::optional<std::string> socketPath(const std::string& name);

void ring(const std::string& name);

// Listens on the bell for as long as it lives; `onRing` runs on the listener's own thread, once per
// ring. Only one listener per bell: a new one takes the socket over.
class Listener {
public:
    Listener(const std::string& name, std::function<void()> onRing);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool listening() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace Doorbell

} // namespace veltrip
