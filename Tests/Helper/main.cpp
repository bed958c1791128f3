// The "other process" of the cross-process tests.
//   write-keys SUITE PREFIX COUNT   sets PREFIX0..PREFIX<COUNT-1> in the suite, one write each
//   enqueue VERB ID UNIXSECONDS [PATH...]   enqueues a command as the menu program does
//   claim-instance NAME   exits 0 when it could become the running instance NAME, 3 when not
//   record-history FILE PREFIX COUNT   records entries PREFIX0..PREFIX<COUNT-1> in the history file
// Copied under the app's name "veltrip", it stands in for the app the menu program starts: it becomes
// the running instance, notes its pid in $VELTRIP_FAKE_APP_STARTS, writes "started" into the FIFO
// $VELTRIP_FAKE_APP_FIFO and waits to be ended (for at most a minute).
#include "VeltripCore/Channel/CommandIO.h"
#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/History/ActivityHistoryStore.h"

#include "VeltripPlatform/AppInstance.h"
#include "VeltripPlatform/DefaultsSuite.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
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
    return 2;
}
