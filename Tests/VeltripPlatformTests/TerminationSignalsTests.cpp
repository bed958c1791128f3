#include "VeltripPlatform/TerminationSignals.h"

#include "ProgramPaths.h"
#include "TempHome.h"
#include "Waiting.h"

#include <algorithm>
#include <csignal>
#include <sys/wait.h>

namespace veltrip {
namespace {

class TerminationSignalsTest : public testing::TempHome {};

// Each signal is heard by the listener as a call, none ends the program by itself; SIGTERM is the one
// the helper ends on.
TEST_F(TerminationSignalsTest, EachSignalIsHeardInsteadOfEndingTheProgram) {
    const std::string heard = path("heard");
    const pid_t listener = testing::startProcess({VELTRIP_TEST_HELPER, "hear-signals", heard});
    const auto lineCount = [&] {
        const std::string text = exists(heard) ? readFile(heard) : std::string();
        return std::count(text.begin(), text.end(), '\n');
    };
    ASSERT_TRUE(testing::Waiting::untilInFolder(root(), [&] { return lineCount() >= 1; }));
    int expected = 1;
    for (int signal : {SIGHUP, SIGINT, SIGTERM}) {
        ::kill(listener, signal);
        ++expected;
        ASSERT_TRUE(testing::Waiting::untilInFolder(root(), [&] { return lineCount() >= expected; }))
            << TerminationSignals::name(signal);
    }
    const int status = testing::Waiting::forChildEnd(listener, "the listener after SIGTERM");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readFile(heard), "ready\nSIGHUP\nSIGINT\nSIGTERM\n");
}

} // namespace
} // namespace veltrip
