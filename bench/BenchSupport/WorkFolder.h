#pragma once

#include <string>

// Where a benchmark makes its data, and the home folder the app's services see while it runs.
namespace veltrip::bench {

// $TMPDIR when it is set, else /var/tmp (large enough for data that /tmp in memory may not hold).
std::string defaultWorkParent();
// A new folder `name`-XXXXXX inside `parent`. It goes, with everything in it, however the benchmark
// ends: when main returns, when it fails, and on SIGINT, SIGTERM or SIGHUP. Call it before starting
// any thread: it holds those signals back for the whole process and reads them on a thread of its own.
std::string makeWorkFolder(const std::string& parent, const std::string& name);
// The app keeps its history, log and lists under the home folder: HOME and the XDG folders point
// inside `work` instead, never at the user's own, and Qt draws offscreen. Returns the home folder.
std::string useScratchHome(const std::string& work);

} // namespace veltrip::bench
