// Times the compress and extract jobs' work against zip and unzip run by hand on the same tree of
// 20,000 small files, in the same run, and prints each time and the ratio. The hand-run tools start in
// a session of their own, as the jobs start theirs, so the scheduler treats both sides alike.
#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Archives/ZipCompression.h"
#include "VeltripCore/Archives/ZipExtraction.h"
#include "VeltripCore/Archives/ZipTool.h"
#include "VeltripPlatform/FileSystem.h"

#include "BenchSupport/AboveMark.h"
#include "BenchSupport/Fail.h"
#include "BenchSupport/Files.h"
#include "BenchSupport/Options.h"
#include "BenchSupport/Programs.h"
#include "BenchSupport/Timing.h"
#include "BenchSupport/WorkFolder.h"

#include <algorithm>
#include <fmt/format.h>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace veltrip;
using namespace veltrip::bench;

// 200 folders of 100 files, 0.5–8 KiB of text-like bytes each (zip compresses them, as it would
// documents).
void makeTree(const std::string& root) {
    // The fixed seed gives the generator the same number sequence in every process, so timings
    // from separate runs are not set apart by a newly drawn tree.
    std::mt19937_64 random(20000);
    const std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor ";
    makeFolder(root);
    for (int folder = 0; folder < 200; ++folder) {
        const std::string dir = fmt::format("{}/folder{:03}", root, folder);
        makeFolder(dir);
        for (int file = 0; file < 100; ++file) {
            // The remainder runs from 0 to 7679, so sizes run from 512 to 8191 bytes.
            const std::size_t size = 512 + random() % (8 * 1024 - 512);
            std::string content;
            // The offset stays below words.size(), so substr never throws and yields 1 to 12
            // characters, fewer than 12 near the end of the text. With at least one digit added,
            // each pass grows the content by 2 bytes or more and the loop ends. The resize below
            // cuts off what overshoots.
            while (content.size() < size)
                content += words.substr(random() % words.size(), 12) + std::to_string(random() % 1000);
            content.resize(size);
            writeFile(fmt::format("{}/file{:03}.txt", dir, file), content);
        }
    }
}

// The fastest time of each side in seconds, kept with std::min. The start value is far above a
// real run, so the first measurement replaces it.
struct Best {
    double ours = 1e9;
    double reference = 1e9;
};

// A ratio above 1 means the job was slower: 2.1 s against 2.0 s gives 1.050. The limit only
// affects the printed row; a miss does not change the exit status.
void print(const std::string& what, const std::string& reference, const Best& best, double limit) {
    const double ratio = best.ours / best.reference;
    fmt::print("{:<28} {:8.3f} s   {:<22} {:8.3f} s   ratio {:.3f} (at most {:.2f}){}\n", what, best.ours,
               reference, best.reference, ratio, limit, aboveMark(ratio, limit));
}

} // namespace

// The compress rounds must come before the extract rounds, because the archive they leave behind
// is the input of both extracting sides.
int main(int argc, char** argv) {
    std::string work = defaultWorkParent();
    int runs = 3;
    parseOptions(argc, argv, {workOption(work), runsOption(runs)},
                 "usage: veltrip-bench-archives [--work FOLDER] [--runs N]");
    const std::string root = makeWorkFolder(work, "veltrip-archive-bench");
    const std::string source = root + "/source";
    makeFolder(source);
    makeTree(source + "/tree");
    fmt::print("tree of 20,000 files made in {}\n", source);

    // Drops the jobs' log lines, so that printing them does not count towards the measured time.
    auto quiet = [](const std::string&) {};
    // The hand-run zip is given the relative names "reference.zip" and "tree", which resolve only
    // from this folder.
    ProgramOptions inSource;
    inSource.workingDirectory = source;
    inSource.ownSession = true;
    ProgramOptions inRoot;
    inRoot.workingDirectory = root;
    inRoot.ownSession = true;
    Best compress, extract;
    for (int run = 0; run < runs; ++run) {
        auto ours = [&] {
            // Removed before the plan is made, since the plan looks at which files exist, and the
            // extract rounds later open the archive under exactly this name. Removal and planning
            // stay outside the timer; collecting the entry names is inside it.
            removeIfThere(source + "/tree.zip");
            const auto plan = Archives::compressPlan({source + "/tree"}, source, FileSystem::exists);
            compress.ours = std::min(
                compress.ours, seconds(
                                   [&] {
                                       const auto report = ZipCompression::run(
                                           plan, ZipCompression::entryNames(plan).names, {}, quiet);
                                       // A failed job may end early, and its short time would
                                       // otherwise be kept as the best one.
                                       if (report.outcome != FileOpExecutor::FileOpReport::Outcome::completed)
                                           fail("the compress job failed");
                                   },
                                   Sync::first));
        };
        auto reference = [&] {
            // Given an existing archive, zip updates it instead of starting anew, so a leftover
            // would change the work being timed.
            removeIfThere(source + "/reference.zip");
            compress.reference =
                std::min(compress.reference, seconds(
                                                 [&] {
                                                     runProgram({ZipTool::zipProgram, "-r", "-y", "-X", "-q",
                                                                 "reference.zip", "tree"},
                                                                inSource);
                                                 },
                                                 Sync::first));
        };
        alternate(run, ours, reference);
    }
    print("compress job", "zip -r -y -X -q", compress, 1.05);

    const std::string archive = source + "/tree.zip";
    // Listed once, before the timer starts, and reused by every round: the archive no longer
    // changes from here on.
    const auto entries = ZipTool::listEntries(archive, quiet).entries;
    for (int run = 0; run < runs; ++run) {
        auto ours = [&] {
            const std::string dest = root + "/ours";
            removeIfThere(dest);
            makeFolder(dest);
            extract.ours = std::min(
                extract.ours,
                seconds(
                    [&] {
                        ZipExtraction::Hooks hooks;
                        hooks.log = quiet;
                        const auto reports =
                            ZipExtraction::run(
                                {archive, dest, entries, Archives::ExtractPolicy::keepBoth, {}}, hooks)
                                .reports;
                        // One archive must give one report. The size is tested first, so
                        // reports[0] is not read from an empty list.
                        if (reports.size() != 1 ||
                            reports[0].outcome != FileOpExecutor::FileOpReport::Outcome::completed)
                            fail("the extract job failed");
                    },
                    Sync::first));
        };
        auto reference = [&] {
            const std::string dest = root + "/reference";
            // unzip asks before it overwrites a file, so each round needs an empty destination.
            // Clearing the last round's 20,000 files is not timed.
            removeIfThere(dest);
            makeFolder(dest);
            extract.reference =
                std::min(extract.reference,
                         seconds(
                             [&] {
                                 runProgram({ZipTool::unzipProgram, "-q", archive, "-d", dest}, inRoot);
                             },
                             Sync::first));
        };
        alternate(run, ours, reference);
    }
    print("extract job", "unzip -q -d", extract, 1.10);
    return 0;
}
