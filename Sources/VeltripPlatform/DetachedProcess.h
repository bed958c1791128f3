#pragma once

#include <optional>
#include <string>
#include <vector>

// Starting another program that must outlive this one and owe it nothing: it runs in a session of
// its own, is not this process's child (so nobody has to wait for it), reads and writes /dev/null
// instead of our standard streams, and, unless it may take the focus, carries no startup-notification
// or activation token, so the desktop does not hand it the focus.
namespace veltrip::DetachedProcess {

// None when the program is running; otherwise why it could not be started.
std::optional<std::string> start(const std::string& program, const std::vector<std::string>& arguments = {},
                                 bool mayTakeFocus = false);

// The absolute path of the running program, links resolved; empty when the system cannot say.
std::string ownExecutablePath();

} // namespace veltrip::DetachedProcess
