#pragma once

#include "EventCeiling.h"

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace veltrip::testing {

// The real app, started in the background with the test's environment (its temporary home and the
// offscreen platform), and ended again when the object goes.
class AppProcess {
public:
    // `program` is the app's binary, the build's own when empty.
    explicit AppProcess(const std::vector<std::string>& arguments = {}, const std::string& program = {});
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Ends the app (SIGTERM) and waits for it; true when it had still been running.
    bool stop();
    // Sends `signal` and waits for the app to end; its wait status.
    int end(int signal);

private:
    pid_t pid_ = -1;
};

// The log's messages, each without its "[date] " prefix, in file order.
std::vector<std::string> logMessages();
// Waits, woken by changes in the log's folder rather than by polling, until the log holds at least
// `count` messages that contain `text`. False when `timeout` passes first.
bool waitForLog(const std::string& text, int count = 1,
                std::chrono::milliseconds timeout = testing::eventCeiling);
// How many messages contain `text`.
int countInLog(const std::string& text);
// Whether one of the log's messages is exactly `message`.
bool logged(const std::string& message);
// The log's last messages, a line each: what a failed wait says the app did instead.
std::string lastLogLines(std::size_t count = 12);

} // namespace veltrip::testing
