/*
 * Blocks SIGTERM, SIGHUP and SIGINT and turns them into callbacks through a signalfd. holdBack has
 * to run before the Listener is used, since a signal that is not blocked takes its usual action
 * instead of waiting in the descriptor.
 */
#include "VeltripPlatform/TerminationSignals.h"

#include "VeltripPlatform/ReadableWatch.h"

#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace veltrip::TerminationSignals {

namespace {

sigset_t heldSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

void holdBack() {
    const sigset_t set = heldSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

struct Listener::State {
    int signals = -1;
    std::unique_ptr<ReadableWatch> watch;

    ~State() {
        // The watch goes first, so it is not left on a descriptor number that the system may hand
        // out again after the close.
        watch.reset();
        if (signals >= 0)
            ::close(signals);
    }
};

Listener::Listener(std::function<void(int signal)> onSignal) : state_(std::make_unique<State>()) {
    const sigset_t set = heldSignals();
    state_->signals = ::signalfd(-1, &set, SFD_CLOEXEC);
    // Without a descriptor there is no watch, and listening answers false.
    if (state_->signals < 0)
        return;
    state_->watch = std::make_unique<ReadableWatch>(
        state_->signals, [fd = state_->signals, onSignal = std::move(onSignal)] {
            signalfd_siginfo info{};
            if (::read(fd, &info, sizeof info) == ssize_t(sizeof info) && onSignal)
                onSignal(int(info.ssi_signo));
        });
}

Listener::~Listener() = default;

bool Listener::listening() const {
    return state_->watch && state_->watch->watching();
}

const char* name(int signal) {
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGINT:
        return "SIGINT";
    default:
        return "signal";
    }
}

} // namespace veltrip::TerminationSignals
