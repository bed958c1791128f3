// Times the duplicate scan of one folder of about 20,000 files against jdupes on the same folder, in
// the same run and with a warm cache, like with like: the scan's SHA-256 signatures against
// `jdupes -Q`, which trusts its hashes too, and the scan plus the clean-up's byte-for-byte re-check of
// every candidate against plain jdupes, which confirms each match byte for byte.
#include "VeltripCore/Duplicates/DuplicateFiles.h"
#include "VeltripCore/Duplicates/DuplicateReview.h"
#include "VeltripCore/Duplicates/DuplicateScan.h"

#include "BenchSupport/Fail.h"
#include "BenchSupport/Files.h"
#include "BenchSupport/Options.h"
#include "BenchSupport/Programs.h"
#include "BenchSupport/Timing.h"
#include "BenchSupport/WorkFolder.h"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace veltrip;
using namespace veltrip::bench;

// Runs jdupes over the folder with its output thrown away; an exit status above 1 ends the
// benchmark.
void runJdupes(const std::vector<std::string>& options, const std::string& folder) {
    ProgramOptions tool;
    // jdupes ends with 1 when it found duplicates.
    tool.highestSuccess = 1;
    std::vector<std::string> arguments = {"jdupes"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(folder);
    runProgram(arguments, tool);
}

// Fills the string eight bytes at a time from the generator, so both its content and the
// generator's next state depend on the size asked for.
std::string randomBytes(std::size_t size, std::mt19937_64& random) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t word = random();
        // The last word may be cut short: for 10 bytes the second round copies only 2.
        std::memcpy(bytes.data() + i, &word, std::min<std::size_t>(8, size - i));
    }
    return bytes;
}

// Totals of what was written, counted file by file for the line that describes the folder.
struct Folder {
    std::size_t files = 0;
    std::size_t bytes = 0;
};

// Distinct sizes, same-size files that differ early or only in their last byte, groups of two to four
// duplicates and a few hundred MB of large duplicates, all directly in one folder.
Folder makeScanFolder(const std::string& folder, std::mt19937_64& random) {
    Folder made;
    // Every file goes through here, so the totals match what is on disk. The five kinds below add
    // up to 19,530 files, and their size ranges do not overlap, so no file shares its size with
    // one of another kind.
    auto add = [&](const std::string& name, const std::string& content) {
        writeFile(folder + "/" + name, content);
        ++made.files;
        made.bytes += content.size();
    };
    // Sizes 1 to 12,000 bytes, each used once, so the size alone rules these files out as
    // duplicates.
    for (int i = 0; i < 12'000; ++i)
        add(fmt::format("distinct {:05}.dat", i), randomBytes(std::size_t(1 + i), random));
    // 1,000 pairs of equal size with independent random content, which almost surely differ within
    // the first bytes.
    for (int i = 0; i < 1'000; ++i) {
        const std::size_t size = 20'000 + std::size_t(i);
        add(fmt::format("early {:04} a.dat", i), randomBytes(size, random));
        add(fmt::format("early {:04} b.dat", i), randomBytes(size, random));
    }
    // 500 pairs of about 100 KB that agree up to the last byte, so a comparison has to read them
    // to the end to tell them apart.
    for (int i = 0; i < 500; ++i) {
        std::string content = randomBytes(100'000 + std::size_t(i), random);
        add(fmt::format("late {:03} a.dat", i), content);
        // Flipping the lowest bit always gives a different byte, and the size stays the same.
        content.back() = char(content.back() ^ 1);
        add(fmt::format("late {:03} b.dat", i), content);
    }
    // Sizes rise by 3 bytes from 40,000 to 44,497, so each group has a size of its own.
    for (int i = 0; i < 1'500; ++i) {
        const std::string content = randomBytes(40'000 + std::size_t(i) * 3, random);
        // Cycles through 2, 3 and 4 copies: 500 groups of each make 4,500 files, 3,000 of them
        // surplus.
        const int copies = 2 + i % 3;
        for (int copy = 0; copy < copies; ++copy)
            add(fmt::format("dup {:04}{}.dat", i, copy == 0 ? std::string() : fmt::format(" {}", copy + 1)),
                content);
    }
    // 12 groups of 8 MiB and a little more, with 2 copies for even `i` and 3 for odd: 30 files, 18
    // of them surplus.
    for (int i = 0; i < 12; ++i) {
        const std::string content = randomBytes((std::size_t(8) << 20) + std::size_t(i) * 4096, random);
        for (int copy = 0; copy < 2 + i % 2; ++copy)
            add(fmt::format("large {:02}{}.bin", i, copy == 0 ? std::string() : fmt::format(" {}", copy + 1)),
                content);
    }
    return made;
}

} // namespace

int main(int argc, char** argv) {
    std::string workParent = defaultWorkParent();
    int runs = 3;
    parseOptions(argc, argv, {workOption(workParent), runsOption(runs)},
                 "usage: veltrip-bench-duplicates [--work FOLDER] [--runs N]");

    const std::string work = makeWorkFolder(workParent, "veltrip-bench");
    const std::string folder = work + "/scan";
    makeFolder(folder);
    // A fixed seed gives the same content in each run of the benchmark, so results from different
    // runs compare the same data.
    std::mt19937_64 random(2001);
    const Folder made = makeScanFolder(folder, random);
    ::sync();
    fmt::print("folder of {} files, {:.0f} MB; {} hashing threads; best of {} warm runs each\n\n", made.files,
               double(made.bytes) / 1e6, std::thread::hardware_concurrency(), runs);

    // Written by `scan` and read by `recheck` and the final report, so a scan has to come before
    // either.
    std::vector<DuplicateScan::Group> groups;
    // The whole path from listing the folder to the review: entries, signatures computed on as
    // many threads as the machine reports, groups, then the review model.
    auto scan = [&] {
        const auto entries = DuplicateFiles::entries(folder);
        const auto signatures = DuplicateFiles::signatures(entries, std::thread::hardware_concurrency());
        // Looks up the signatures computed above instead of hashing here; a path that is not among
        // them is reported as having none.
        groups = DuplicateScan::groups(entries, [&](const std::string& path) -> std::optional<std::string> {
            auto it = signatures.find(path);
            return it == signatures.end() ? std::nullopt : std::optional(it->second);
        });
        // The result is dropped: building it is part of the time measured, and the report builds
        // its own later.
        DuplicateReview::model(groups);
    };
    // Works on the groups of the latest scan and compares file contents through `sameContent`.
    auto recheck = [&] {
        const auto cleanup = DuplicateScan::verifiedCleanup(groups, DuplicateScan::KeepRule::firstInGroup,
                                                            DuplicateFiles::sameContent);
        // The folder is made with duplicates in it, so an empty clean-up means that the time
        // measured is not that of a real re-check.
        if (cleanup.isEmpty())
            fail("the re-check confirmed no duplicate");
    };
    // `-m` asks for a summary instead of the list of matches; the two sets differ only in `-Q`, so
    // their times differ by the byte-for-byte check.
    const std::vector<std::string> hashesOnly = {"-q", "-m", "-Q"};
    const std::vector<std::string> byteForByte = {"-q", "-m"};
    // Warm the cache for every side.
    scan();
    // Follows the first scan, which filled `groups`.
    recheck();
    runJdupes(hashesOnly, folder);
    runJdupes(byteForByte, folder);

    // One time per run in each list, so each median is taken over `runs` values.
    std::vector<double> scans, rechecks, quick, plain;
    for (int run = 0; run < runs; ++run) {
        // Each side keeps its own two steps in order, while the sides swap places from run to run:
        // ours goes first in runs 0 and 2, jdupes in run 1.
        alternate(
            run,
            [&] {
                scans.push_back(seconds(scan));
                // Timed apart from the scan, so that the report can show its share.
                rechecks.push_back(seconds(recheck));
            },
            [&] {
                quick.push_back(seconds([&] { runJdupes(hashesOnly, folder); }));
                plain.push_back(seconds([&] { runJdupes(byteForByte, folder); }));
            });
    }
    // Built from the groups of the last timed scan, outside any measurement.
    const auto review = DuplicateReview::model(groups);
    fmt::print("{} groups, {} duplicates, {} reclaimable; median of {} alternating runs\n", review.groupCount,
               review.duplicateCount, review.reclaimableBytes, runs);
    const double scanTime = median(scans);
    const double recheckTime = median(rechecks);
    // The ratio is our time over the tool's, so a figure below 1 means that ours was faster.
    auto row = [](const std::string& what, double ours, const std::string& tool, double reference) {
        fmt::print("{:<34} {:>8.3f} s   {:<16} {:>8.3f} s   ratio {:.3f}\n", what, ours, tool, reference,
                   ours / reference);
    };
    row("scan to review (SHA-256)", scanTime, "jdupes -Q", median(quick));
    // The two medians are added, as the steps were timed separately: 2 s and 1 s against 4 s for
    // jdupes give a ratio of 0.75.
    row("scan + byte-for-byte re-check", scanTime + recheckTime, "jdupes", median(plain));
    fmt::print("{:<34} {:>8.3f} s for {} candidates\n", "of which the re-check", recheckTime,
               review.duplicateCount);
    return 0;
}
