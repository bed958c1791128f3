#include "VeltripPlatform/ChildProcess.h"

#include "ProgramPaths.h"
#include "TempHome.h"
#include "Waiting.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <sys/stat.h>

using namespace veltrip;

namespace {

class ChildProcessTest : public veltrip::testing::TempHome {
protected:
    ChildProcess::Result sh(const std::string& script, std::vector<std::string> arguments = {},
                            ChildProcess::Options options = {}) {
        options.captureOutput = true;
        arguments.insert(arguments.begin(), {"-c", script, "sh"});
        return ChildProcess::run("/bin/sh", arguments, options);
    }
};

TEST_F(ChildProcessTest, PassesEachArgumentAsItIsWithoutAShell) {
    const std::vector<std::string> arguments{
        "$(touch " + path("owned") + ")", "a b", "*", "-n", "", "caf\xe9"};
    const auto result = sh("for a in \"$@\"; do printf '[%s]' \"$a\"; done", arguments);
    ASSERT_TRUE(result.started());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "[$(touch " + path("owned") + ")][a b][*][-n][][caf\xe9]");
    EXPECT_FALSE(exists(path("owned")));
}

TEST_F(ChildProcessTest, ReportsExitStatusWorkingFolderAndBothStreams) {
    ChildProcess::Options options;
    options.workingDirectory = root();
    const auto result = sh("pwd; echo oops >&2; exit 3", {}, options);
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(result.standardOutput, root() + "\n");
    EXPECT_EQ(result.standardError, "oops\n");
}

TEST_F(ChildProcessTest, ToolReadsNothingAndHasNoTerminalToPromptOn) {
    // unzip asks for passwords on /dev/tty: in a session of its own there is none to open.
    const auto result = sh("cat; if (exec 3</dev/tty) 2>/dev/null; then echo tty; else echo none; fi");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "none\n");
}

TEST_F(ChildProcessTest, DrainsBothStreamsTogether) {
    // Far more than a pipe holds on each stream, error stream first: reading one stream to its end
    // before the other would stall the tool.
    const auto result = sh("head -c 3000000 /dev/zero >&2; head -c 2000000 /dev/zero");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError.size(), 3000000u);
    EXPECT_EQ(result.standardOutput.size(), 2000000u);
}

TEST_F(ChildProcessTest, UnstartableToolsAreReportedNotRun) {
    const auto missing = ChildProcess::run(path("no-such-tool"), {});
    ASSERT_FALSE(missing.started());
    EXPECT_NE(missing.startError->find("no-such-tool"), std::string::npos);

    ChildProcess::Options options;
    options.workingDirectory = path("no-such-folder");
    EXPECT_FALSE(ChildProcess::run("/bin/true", {}, options).started());
}

TEST_F(ChildProcessTest, CancelTerminatesTheToolWithinAPoll) {
    std::atomic<int> asked{0};
    ChildProcess::Options options;
    options.pollInterval = std::chrono::milliseconds(20);
    options.shouldCancel = [&] { return ++asked > 3; };
    const auto started = std::chrono::steady_clock::now();
    const auto result = ChildProcess::run("/bin/sleep", {"30"}, options);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(result.terminated);
    EXPECT_EQ(result.exitStatus, 128 + SIGTERM);
}

TEST_F(ChildProcessTest, ToolThatEndsOnItsOwnIsNotMarkedTerminated) {
    ChildProcess::Options options;
    options.shouldCancel = [] { return false; };
    const auto result = ChildProcess::run("/bin/true", {}, options);
    EXPECT_FALSE(result.terminated);
    EXPECT_EQ(result.exitStatus, 0);
}

TEST_F(ChildProcessTest, AToolThatWritesPastItsLimitIsStopped) {
    ChildProcess::Options options;
    options.writeLimit = 1 << 20;
    // The writer below does not end by itself. The cancel question comes once per poll, just before
    // the look at what the tool wrote: once the tool is seen here past its limit, that look stops it,
    // so a cancel question asked after that ends a tool the limit let run on.
    const std::string pidFile = path("writer.pid");
    bool seenPastTheLimit = false;
    const auto started = std::chrono::steady_clock::now();
    options.shouldCancel = [&] {
        if (seenPastTheLimit || std::chrono::steady_clock::now() - started > veltrip::testing::eventCeiling)
            return true;
        const std::string pid = exists(pidFile) ? readFile(pidFile) : "";
        const std::string io = pid.empty() ? "" : readFile("/proc/" + pid.substr(0, pid.find('\n')) + "/io");
        const auto at = io.find("wchar: ");
        seenPastTheLimit = at != std::string::npos && std::stoull(io.substr(at + 7)) > *options.writeLimit;
        return false;
    };
    const auto endless = ChildProcess::run(
        "/bin/sh", {"-c", "echo $$ > \"$0\" && exec cat /dev/zero > /dev/null", pidFile}, options);
    EXPECT_TRUE(endless.exceededWriteLimit);
    EXPECT_FALSE(endless.terminated) << "the limit did not stop the tool at the first look past it";
    EXPECT_EQ(endless.exitStatus, 128 + SIGTERM);

    options.shouldCancel = nullptr;
    const auto modest =
        ChildProcess::run("/bin/sh", {"-c", "exec head -c 1000 /dev/zero > /dev/null"}, options);
    EXPECT_FALSE(modest.exceededWriteLimit);
    EXPECT_EQ(modest.exitStatus, 0);
}

// What a tool wrote in all is read as it ends, after the last look a poll could take: its files and
// its captured streams alike.
TEST_F(ChildProcessTest, AToolWithAWriteLimitTellsEveryByteItWrote) {
    ChildProcess::Options options;
    options.writeLimit = 1 << 20;
    options.captureOutput = true;
    const auto result = ChildProcess::run(
        "/bin/sh", {"-c", "head -c 3000 /dev/zero > \"$0\"; printf 12345; printf 678 >&2", path("out")},
        options);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "12345");
    EXPECT_EQ(result.bytesWritten, std::optional<std::uint64_t>(3008));

    EXPECT_EQ(ChildProcess::run("/bin/true", {}, {}).bytesWritten, std::nullopt);
}

} // namespace

namespace {

// The kernel ends the tool with the program that started it, also when that program is killed where
// no handler runs, and also when a thread other than its first started the tool.
TEST_F(ChildProcessTest, AToolEndsWhenTheProgramThatStartedItIsKilled) {
    const std::string pidFile = path("tool.pid");
    const pid_t starter = veltrip::testing::startProcess({VELTRIP_TEST_HELPER, "tool-on-a-thread", pidFile});
    ASSERT_TRUE(veltrip::testing::Waiting::forPath(pidFile));
    const pid_t tool = std::stoi(readFile(pidFile));
    ASSERT_GT(tool, 0);
    ASSERT_EQ(::kill(tool, 0), 0) << "the tool runs while its starter does";

    veltrip::testing::Waiting::endChild(starter, SIGKILL, "the tool's starter");
    const bool ended = veltrip::testing::Waiting::forProcessEnd(tool);
    if (!ended)
        ::kill(tool, SIGKILL);
    EXPECT_TRUE(ended);
}

} // namespace
