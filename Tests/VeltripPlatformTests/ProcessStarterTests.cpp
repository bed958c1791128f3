/*
 * Starts real programs and checks what they see: folder, arguments, streams, session and
 * environment. A started program writes its findings into a FIFO, from which report() hands them
 * to the test. Failed starts must come back in the result, with a text that names the step and the
 * path. The last test covers the check for executable files and the lookup on PATH.
 */
#include "VeltripPlatform/ProcessStarter.h"

#include "ReportingProgram.h"
#include "TempHome.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace veltrip;

namespace {

class ProcessStarterTest : public veltrip::testing::TempHome {};

TEST_F(ProcessStarterTest, StartsTheProgramInTheFolderWithItsArgumentsAsGiven) {
    // A stand-in terminal.
    const veltrip::testing::ReportingProgram program(path("bin/reporter"));
    const std::string folder = path("My Folder");
    ::mkdir(folder.c_str(), 0755);
    // The $(echo no) and the space in "a b" would not survive a shell; each argument must arrive
    // whole and unexpanded.
    const auto result =
        ProcessStarter::start(program.path(), {"--working-directory=" + folder, "$(echo no)", "a b"}, folder);
    ASSERT_TRUE(result.started()) << result.error;
    EXPECT_GT(result.pid, 0);
    EXPECT_EQ(program.report(), folder + "\n[--working-directory=" + folder + "]\n[$(echo no)]\n[a b]\n");
}

// Never our streams: a program the app started wrote into the app's own error output.
TEST_F(ProcessStarterTest, ItGetsNoneOfOurStreamsAndInTheBackgroundNoFocusToken) {
    // Only its FIFO is of use here.
    const veltrip::testing::ReportingProgram reporter(path("bin/reporter"));
    ::setenv("DESKTOP_STARTUP_ID", "launcher-1", 1);
    ::setenv("XDG_ACTIVATION_TOKEN", "token-1", 1);
    ::setenv("VELTRIP_KEPT", "kept", 1);
    ::setenv("VELTRIP_TEST_SESSION", std::to_string(::getsid(0)).c_str(), 1);
    // The session id is field 6 of /proc/PID/stat.
    const std::string report =
        "s=$(cut -d' ' -f6 /proc/$$/stat); [ \"$s\" != \"$VELTRIP_TEST_SESSION\" ] && o=own;"
        "echo \"[$DESKTOP_STARTUP_ID][$XDG_ACTIVATION_TOKEN][$VELTRIP_KEPT][$o session]"
        "[$(readlink /proc/$$/fd/0)][$(readlink /proc/$$/fd/1)][$(readlink /proc/$$/fd/2)]\" > '" +
        reporter.fifo() + "'";
    // Inside $(...), $$ is still the pid of the started shell, so readlink looks at that shell's
    // streams and not at its own, whose output is a pipe.
    auto result =
        ProcessStarter::start("/bin/sh", {"-c", report}, root(), ProcessStarter::Presence::background);
    ASSERT_TRUE(result.started()) << result.error;
    EXPECT_EQ(reporter.report(), "[][][kept][own session][/dev/null][/dev/null][/dev/null]\n");

    // Without the background argument both tokens are passed on, while the session and the streams
    // stay as before.
    result = ProcessStarter::start("/bin/sh", {"-c", report}, root());
    ASSERT_TRUE(result.started()) << result.error;
    EXPECT_EQ(reporter.report(),
              "[launcher-1][token-1][kept][own session][/dev/null][/dev/null][/dev/null]\n");
}

TEST_F(ProcessStarterTest, AProgramThatCannotRunIsAFailure) {
    const auto missing = ProcessStarter::start(path("bin/none"), {}, root());
    EXPECT_FALSE(missing.started());
    EXPECT_EQ(missing.pid, -1);
    EXPECT_EQ(missing.error, "cannot run " + path("bin/none") + ": No such file or directory");

    // With mode 0644 no execute bit is set, so the system refuses to run the file, even for root.
    writeFile(path("bin/plain"), "not a program\n");
    ::chmod(path("bin/plain").c_str(), 0644);
    EXPECT_EQ(ProcessStarter::start(path("bin/plain"), {}, root()).error,
              "cannot run " + path("bin/plain") + ": Permission denied");
}

TEST_F(ProcessStarterTest, AFolderThatCannotBeEnteredIsAFailure) {
    // The program itself can run, so the folder alone causes the failure, and the message must
    // name the folder.
    const auto result = ProcessStarter::start("/bin/true", {}, path("gone"));
    EXPECT_FALSE(result.started());
    EXPECT_EQ(result.error, "cannot change into " + path("gone") + ": No such file or directory");
}

TEST_F(ProcessStarterTest, ExecutableFilesOnly) {
    writeFile(path("bin/tool"), "#!/bin/sh\n");
    ::chmod(path("bin/tool").c_str(), 0755);
    writeFile(path("bin/data"), "x");
    ::chmod(path("bin/data").c_str(), 0644);
    EXPECT_TRUE(ProcessStarter::isExecutableFile(path("bin/tool")));
    EXPECT_FALSE(ProcessStarter::isExecutableFile(path("bin/data")));

    // A relative folder in PATH would depend on the app's working folder.
    const std::string searchPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // With a null buffer getcwd allocates the path, which is freed below. The working folder
    // belongs to the whole process, so it has to be put back for later tests.
    char* folder = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(root().c_str()), 0);
    ::setenv("PATH", ("bin:" + path("none") + ":" + path("bin")).c_str(), 1);
    // From root(), the entry "bin" would also lead to the tool, but as a relative path; the
    // absolute result expected below shows that it was skipped. Both results are kept and checked
    // only after PATH and the folder are restored.
    const auto tool = ProcessStarter::findOnPath("tool");
    const auto data = ProcessStarter::findOnPath("data");
    ::setenv("PATH", searchPath.c_str(), 1);
    ASSERT_EQ(::chdir(folder), 0);
    std::free(folder);
    EXPECT_EQ(tool, path("bin/tool"));
    EXPECT_EQ(data, std::nullopt);
    // A folder can carry execute bits too, so the mode alone does not decide.
    EXPECT_FALSE(ProcessStarter::isExecutableFile(path("bin")));
    EXPECT_FALSE(ProcessStarter::isExecutableFile(path("bin/none")));
}

} // namespace
