/*
 * Starts real programs detached and judges them by what they report, and checks the system log
 * through an echo callback. A shell writes its session, environment and standard input to a FIFO,
 * which the test reads to its end. A successful start returns no value, a failed one the system's
 * error text.
 */
#include "TempHome.h"

#include "VeltripPlatform/DetachedProcess.h"
#include "VeltripPlatform/SystemLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

class DetachedProcessTest : public testing::TempHome {
protected:
    // Everything written to the FIFO until its writer closes it, or what came within 20 s.
    static std::string readAll(int fd) {
        std::string text;
        pollfd ready{fd, POLLIN, 0};
        // On Linux a FIFO opened before its first writer reports no hang-up until a writer has
        // come and gone, so this waits for the shell to open it. The timeout starts anew for each
        // chunk.
        while (::poll(&ready, 1, 20000) > 0) {
            char buffer[256];
            ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            text.append(buffer, std::size_t(got));
        }
        return text;
    }
};

TEST_F(DetachedProcessTest, StartsAProgramInASessionOfItsOwnWithoutFocusTokens) {
    const std::string fifo = path("said");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Without O_NONBLOCK this open would wait for a writer, and the shell that writes is started
    // only further down.
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ::setenv("DESKTOP_STARTUP_ID", "launcher-1", 1);
    ::setenv("XDG_ACTIVATION_TOKEN", "token-1", 1);
    ::setenv("VELTRIP_KEPT", "kept", 1);

    // The session id is field 6 of /proc/PID/stat.
    ::setenv("VELTRIP_TEST_SESSION", std::to_string(::getsid(0)).c_str(), 1);
    // The shell compares its own session ID with the one exported above, and $own stays empty if
    // they match. The output therefore shows in one line that both focus tokens are gone, that
    // other variables are passed on, and that standard input is /dev/null.
    const auto failure = DetachedProcess::start(
        "/bin/sh",
        {"-c", "s=$(cut -d' ' -f6 /proc/$$/stat); [ \"$s\" != \"$VELTRIP_TEST_SESSION\" ] && own=own-session;"
               "echo \"[$DESKTOP_STARTUP_ID][$XDG_ACTIVATION_TOKEN][$VELTRIP_KEPT][$own]"
               "[$(readlink /proc/$$/fd/0)]\" > '" +
                   fifo + "'"});
    EXPECT_EQ(failure, std::nullopt);
    EXPECT_EQ(readAll(fd), "[][][kept][own-session][/dev/null]\n");
    ::close(fd);
}

TEST_F(DetachedProcessTest, AProgramThatCannotRunIsReportedWithTheSystemsReason) {
    EXPECT_EQ(DetachedProcess::start(path("missing")),
              std::optional<std::string>("No such file or directory"));
    // The file exists but has no execute bit, so it fails differently from the missing one, and
    // the reason has to reach the caller rather than stay in the child.
    writeFile(path("plain"), "not a program");
    EXPECT_EQ(DetachedProcess::start(path("plain")), std::optional<std::string>("Permission denied"));
}

TEST(DetachedProcess, KnowsWhereThisProgramRunsFrom) {
    const std::string self = DetachedProcess::ownExecutablePath();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self.front(), '/');
    EXPECT_TRUE(self.ends_with("/VeltripPlatformTests")) << self;
}

TEST(SystemLog, HandsEveryLineAndItsLevelToTheEcho) {
    std::vector<std::pair<SystemLog::Level, std::string>> echoed;
    SystemLog log("com.olvane.veltrip.Extension",
                  [&](SystemLog::Level level, const std::string& line) { echoed.emplace_back(level, line); });
    log.write("copyReference Copy Path → app count=1");
    // The percent signs must come out unchanged, which fails if the text is ever used as a format
    // string.
    log.error("100% wrong %s");
    EXPECT_EQ(log.identifier(), "com.olvane.veltrip.Extension");
    EXPECT_EQ(echoed, (std::vector<std::pair<SystemLog::Level, std::string>>{
                          {SystemLog::Level::standard, "copyReference Copy Path → app count=1"},
                          {SystemLog::Level::error, "100% wrong %s"}}));
}

} // namespace
} // namespace veltrip
