// The "other process" of the cross-process tests.
//   write-keys SUITE PREFIX COUNT   sets PREFIX0..PREFIX<COUNT-1> in the suite, one write each
//   enqueue VERB ID UNIXSECONDS [PATH...]   enqueues a command as the menu program does
//   claim-instance NAME   exits 0 when it could become the running instance NAME, 3 when not
#include "VeltripCore/CommandIO.h"

#include "VeltripPlatform/AppInstance.h"
#include "VeltripPlatform/DefaultsSuite.h"

#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace veltrip;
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
        CommandIO::enqueueFromExtension(VTCommand(*verb, paths, std::nullopt, std::nullopt, std::nullopt,
                                                  std::nullopt, std::nullopt, argv[3],
                                                  Date::fromUnix(std::atof(argv[4]))));
        return 0;
    }
    if (mode == "claim-instance" && argc == 3)
        return AppInstance::claim(argv[2]) ? 0 : 3;
    return 2;
}
