// Times the Shelf model over a shelf.json of 10,000 items against the least any reader of that file
// has to do: parse it with nlohmann::json and stat every path. Prints each time and the ratio.
#include "Veltrip/Shelf/ShelfModel.h"

#include "BenchSupport/Fail.h"
#include "BenchSupport/Files.h"
#include "BenchSupport/NoWorkspace.h"
#include "BenchSupport/Options.h"
#include "BenchSupport/Timing.h"
#include "BenchSupport/WorkFolder.h"
#include "VeltripCore/Shelf/Shelf.h"
#include "VeltripPlatform/PumpedMainQueue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace veltrip;
using namespace veltrip::bench;

constexpr int itemCount = 10000;

// Keeps the shortest run, since other load on the machine can lengthen a run but not shorten it.
// The starting 1e300 gives way to the first measured time, and comes back unchanged if runs is
// zero. Whatever work() does is counted, including the destruction of its locals.
template <class Work> double bestMilliseconds(int runs, Work&& work) {
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        work();
        best = std::min(best, millisecondsSince(start));
    }
    return best;
}

// What any reader of the file must do: read and parse it, then look at each path once.
void parseAndStat(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const auto document = nlohmann::json::parse(bytes.str());
    std::size_t present = 0;
    for (const auto& item : document) {
        struct stat info {};
        // stat returns 0 on success, so the comparison adds 1 for a path that is there and 0 for
        // one that is not.
        present += ::stat(item.at("path").get_ref<const std::string&>().c_str(), &info) == 0;
    }
    if (present != itemCount)
        fail("the reference saw the wrong number of files");
}

void report(const char* what, double milliseconds, double reference) {
    fmt::print("{:<44} {:9.2f} ms   ratio {:6.2f}\n", what, milliseconds, milliseconds / reference);
}

} // namespace

int main(int argc, char** argv) {
    std::string workParent = defaultWorkParent();
    int runs = 7;
    parseOptions(argc, argv, {workOption(workParent), runsOption(runs)},
                 "usage: veltrip-bench-shelf [--work FOLDER] [--runs N]");
    const std::string root = makeWorkFolder(workParent, "veltrip-shelf-bench");
    useScratchHome(root);
    makeFolder(root + "/files");

    std::vector<std::string> paths;
    for (int i = 0; i < itemCount; ++i) {
        // Padding to five digits keeps the names equally long: 7 gives "Staged file 00007.txt".
        paths.push_back(fmt::format("{}/files/Staged file {:05}.txt", root, i));
        // Empty content is enough, but the file has to exist: parseAndStat counts it and the model
        // check expects no missing items.
        writeFile(paths.back(), "");
    }
    const std::string store = Shelf::storeURL();
    if (Shelf::save(Shelf::adding(paths, {}, Date::now()), store))
        fail("cannot write " + store);

    PumpedMainQueue mainQueue;
    NoWorkspace workspace;
    const double reference = bestMilliseconds(runs, [&] { parseAndStat(store); });
    // The model lives and dies inside the lambda, so its destructor and both checks are part of
    // this time.
    const double create = bestMilliseconds(runs, [&] {
        ShelfModel model(store, ShelfModel::Services{mainQueue, workspace});
        if (model.items().size() != itemCount || !model.missingItemIDs().empty())
            fail("the model read the wrong Shelf");
    });

    ShelfModel model(store, ShelfModel::Services{mainQueue, workspace});
    // Numbers the extra paths so that each run adds a new one: "Added 0.txt", then "Added 1.txt".
    // These files are not created on disk.
    int added = 0;
    double addOne = 1e300;
    for (int run = 0; run < runs; ++run) {
        const std::string extra = fmt::format("{}/files/Added {}.txt", root, added++);
        const auto start = Clock::now();
        model.add({extra});
        // The clock is read before remove(), so the removal is not timed; bestMilliseconds would
        // have counted both. Removing the path takes the Shelf back to 10,000 items, the size each
        // add starts from and the count the transfer check expects.
        addOne = std::min(addOne, millisecondsSince(start));
        model.remove(std::vector<std::string>{extra});
    }
    const double transfer = bestMilliseconds(runs, [&] {
        if (model.prepareTransferHere().paths.size() != itemCount)
            fail("the transfer plan is incomplete");
    });

    fmt::print("Shelf of {} items; best of {} runs; ratio = time / reference\n", itemCount, runs);
    report("reference: nlohmann::json parse + stat each", reference, reference);
    report("create the model (load, missing marks, sets)", create, reference);
    report("add one path (append, whole-file save)", addOne, reference);
    report("prepare a transfer (plan, marks, log line)", transfer, reference);
    return 0;
}
