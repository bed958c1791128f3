// The "other process" of the cross-process tests.
//   write-keys SUITE PREFIX COUNT   sets PREFIX0..PREFIX<COUNT-1> in the suite, one write each
//   enqueue VERB ID UNIXSECONDS [PATH...]   enqueues a command as the menu program does
//   claim-instance NAME   exits 0 when it could become the running instance NAME, 3 when not
//   record-history FILE PREFIX COUNT   records entries PREFIX0..PREFIX<COUNT-1> in the history file
//   tool-on-a-thread PIDFILE   starts a tool from a second thread that writes its pid into PIDFILE
//     and sleeps; waits for it (for at most a minute)
//   hear-signals FILE   holds the termination signals back, appends the name of each one heard to
//     FILE (which says "ready" first), and exits 0 after SIGTERM
// Copied under the app's name "veltrip", it stands in for the app the menu program starts: it becomes
// the running instance, notes its pid in $VELTRIP_FAKE_APP_STARTS, writes "started" into the FIFO
// $VELTRIP_FAKE_APP_FIFO and waits to be ended (for at most a minute).
#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/History/ActivityHistoryStore.h"

#include "VeltripPlatform/AppInstance.h"
#include "VeltripPlatform/ChildProcess.h"
#include "VeltripPlatform/DefaultsSuite.h"
#include "VeltripPlatform/TerminationSignals.h"

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int standInForTheApp() {
    using namespace veltrip;
    ::alarm(60);
    auto instance = AppInstance::claim(SharedPaths::appBundleID);
    if (const char* starts = std::getenv("VELTRIP_FAKE_APP_STARTS")) {
        std::ofstream(starts, std::ios::app) << ::getpid() << "\n";
    }
    if (const char* fifo = std::getenv("VELTRIP_FAKE_APP_FIFO")) {
        std::ofstream(fifo) << (instance ? "started\n" : "refused\n");
    }
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv) {
    using namespace veltrip;
    if (std::string_view(argv[0]).ends_with("/veltrip"))
        return standInForTheApp();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "write-keys" && argc == 5) {
        DefaultsSuite suite(argv[2]);
        const int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i) {
            if (!suite.set(std::string(argv[3]) + std::to_string(i), std::int64_t(i)))
                return 1;
        }
        return 0;
    }
    if (mode == "enqueue" && argc >= 5) {
        auto verb = fromString<VTCommand::Verb>(argv[2]);
        if (!verb)
            return 2;
        std::vector<std::string> paths(argv + 5, argv + argc);
        const auto written = CommandIO::enqueueFromExtension(
            VTCommand(*verb, paths, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                      argv[3], Date::fromUnix(std::atof(argv[4]))));
        return written.ok ? 0 : 1;
    }
    if (mode == "record-history" && argc == 5) {
        ActivityHistoryStore store(argv[2]);
        const int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i) {
            const std::string id = std::string(argv[3]) + std::to_string(i);
            store.record(ActivityHistory::Entry{
                id,
                ActivityHistory::OperationKind::move,
                "/d",
                Date{1},
                Date{2},
                {ActivityHistory::Item{id + "-item", "/s/" + id, "/d/" + id,
                                       ActivityHistory::Outcome::completed, std::nullopt, std::nullopt}}});
        }
        return 0;
    }
    if (mode == "claim-instance" && argc == 3)
        return AppInstance::claim(argv[2]) ? 0 : 3;
    if (mode == "tool-on-a-thread" && argc == 3) {
        ::alarm(60);
        const std::string pidFile = argv[2];
        std::thread starter([&] {
            ChildProcess::run(
                "/bin/sh",
                {"-c", "echo $$ > \"$1.part\" && mv \"$1.part\" \"$1\" && exec sleep 600", "sh", pidFile});
        });
        starter.join();
        return 0;
    }
    if (mode == "hear-signals" && argc == 3) {
        TerminationSignals::holdBack();
        ::alarm(60);
        std::mutex lock;
        std::condition_variable changed;
        bool ended = false;
        const std::string file = argv[2];
        TerminationSignals::Listener listener([&](int signal) {
            std::ofstream(file, std::ios::app) << TerminationSignals::name(signal) << "\n";
            std::lock_guard guard(lock);
            ended = signal == SIGTERM;
            changed.notify_all();
        });
        std::ofstream(file, std::ios::app) << "ready\n";
        std::unique_lock wait(lock);
        changed.wait(wait, [&] { return ended; });
        return 0;
    }
    return 2;
}
