#pragma once

#include <functional>
#include <memory>

// SIGTERM (logout, shutdown, kill), SIGHUP (the terminal or session gone) and SIGINT (Ctrl+C), taken
// as requests to end rather than as sudden death: they are held back in every thread and read from
// a signal descriptor by one listener, which hands each on as a plain call.
namespace veltrip::TerminationSignals {

// Holds the three signals back in the calling thread and in every thread it starts from then on;
// called first thing in main, before any other thread exists, it holds them back in the whole
// process. Programs it starts get the default mask again (ChildProcess, ProcessStarter).
void holdBack();

// Reads the held-back signals for as long as it lives; `onSignal` runs on the listener's own thread
// with the signal's number, once per signal.
class Listener {
public:
    explicit Listener(std::function<void(int signal)> onSignal);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool listening() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// "SIGTERM", "SIGHUP" or "SIGINT"; "signal" for any other.
const char* name(int signal);

} // namespace veltrip::TerminationSignals
