#pragma once

#include "EventCeiling.h"

#include <chrono>
#include <functional>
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

// The processes whose command line holds `program` as its first word and `argument` in one of its
// words, and whose working folder lies in `folder`, as /proc shows them now.
std::vector<pid_t> processesRunning(const std::string& program, const std::string& argument,
                                    const std::string& folder);

} // namespace veltrip::testing::Waiting
