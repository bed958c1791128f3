#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Runs a tool to its end and hands back what it said: an argument list, never a shell. The tool gets
// a session of its own (no controlling terminal, so nothing can prompt on /dev/tty) and reads
// /dev/null; its output streams are drained together, so a full error stream never stalls it. The
// kernel ends the tool when the calling process ends, however it ends (kill -9 included): nothing a
// job starts runs on unseen, unbounded, after the app is gone.
namespace veltrip::ChildProcess {

struct Options {
    std::string workingDirectory; // empty: the caller's
    bool captureOutput = false;   // false: both streams go to /dev/null
    // Asked at least once per poll interval while the tool runs; true terminates the tool.
    std::function<bool()> shouldCancel;
    std::chrono::milliseconds pollInterval{100};
    // The tool is terminated once it has passed more bytes than this to its write calls, as the
    // kernel counts them (/proc/<pid>/io); looked at once per poll interval, so a fast writer may
    // overshoot by what it writes in one interval. None: no limit.
    std::optional<std::uint64_t> writeLimit;
};

struct Result {
    std::optional<std::string> startError; // why the tool could not be started
    int exitStatus = -1;                   // its exit code, or 128 + the signal that ended it
    bool terminated = false;               // ended because `shouldCancel` said so
    bool exceededWriteLimit = false;       // ended because it wrote more than `writeLimit`
    // With a write limit: every byte the tool passed to its write calls, read the moment it ended (its
    // captured output included). None when the system did not say.
    std::optional<std::uint64_t> bytesWritten;
    std::string standardOutput; // exact bytes, when captured
    std::string standardError;

    bool started() const { return !startError; }
};

// `program` is an absolute path. Blocks until the tool has exited.
Result run(const std::string& program, const std::vector<std::string>& arguments,
           const Options& options = {});

} // namespace veltrip::ChildProcess
