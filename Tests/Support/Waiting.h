#pragma once

#include "EventCeiling.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Waits for events outside the test's own process, woken by the kernel rather than by polling.
namespace veltrip::testing::Waiting {

// Until `check` holds, looking again whenever something in `folder` changes. False when `timeout`
// passes first.
bool untilInFolder(const std::string& folder, const std::function<bool()>& check,
                   std::chrono::milliseconds timeout = eventCeiling);
// Until something stands at the path.
bool forPath(const std::string& path, std::chrono::milliseconds timeout = eventCeiling);
// Until the process (not necessarily a child of the test) has ended.
bool forProcessEnd(pid_t pid, std::chrono::milliseconds timeout = eventCeiling);

// What can be read from `fd` until its end (every writer has closed it), when that comes within
// `timeout`; none when it does not.
std::optional<std::string> forEndOfOutput(int fd, std::chrono::milliseconds timeout = eventCeiling);

// Until the child `pid` of the test's process has ended, then reaps it; its wait status. One still
// running after `ceiling` is killed (SIGKILL, with its process group when it leads one) and reaped,
// and the test fails, saying that `what` did not end.
int forChildEnd(pid_t pid, const std::string& what, std::chrono::milliseconds ceiling = eventCeiling);
// Asks the child `pid` to end with `signal` (its process group when it leads one, woken first if it
// was stopped) and reaps it as forChildEnd does, within endCeiling; its wait status.
int endChild(pid_t pid, int signal, const std::string& what);

// The processes whose command line holds `program` as its first word and `argument` in one of its
// words, and whose working folder lies in `folder`, as /proc shows them now.
std::vector<pid_t> processesRunning(const std::string& program, const std::string& argument,
                                    const std::string& folder);

} // namespace veltrip::testing::Waiting
