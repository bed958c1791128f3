// Times the duplicate scan of one folder of about 20,000 files against jdupes on the same folder, in
// the same run and with a warm cache, and the clean-up's byte-for-byte re-check of every candidate.
#include "VeltripCore/Duplicates/DuplicateFiles.h"
#include "VeltripCore/Duplicates/DuplicateReview.h"
#include "VeltripCore/Duplicates/DuplicateScan.h"
#include "VeltripPlatform/FileSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace veltrip;
using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& message) {
    fmt::print(stderr, "bench: {}\n", message);
    std::exit(1);
}

// Runs a program with its output thrown away.
void runQuietly(std::vector<std::string> arguments) {
    pid_t child = ::fork();
    if (child < 0)
        fail("fork failed");
    if (child == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // jdupes ends with 1 when it found duplicates.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        fail(fmt::format("{} failed", arguments.front()));
}

void writeFile(const std::string& path, const std::string& content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, content.data(), content.size()) != ssize_t(content.size()))
        fail("cannot write " + path);
    ::close(fd);
}

std::string randomBytes(std::size_t size, std::mt19937_64& random) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t word = random();
        std::memcpy(bytes.data() + i, &word, std::min<std::size_t>(8, size - i));
    }
    return bytes;
}

struct Folder {
    std::size_t files = 0;
    std::size_t bytes = 0;
};

// Distinct sizes, same-size files that differ early or only in their last byte, groups of two to four
// duplicates and a few hundred MB of large duplicates, all directly in one folder.
Folder makeFolder(const std::string& folder, std::mt19937_64& random) {
    Folder made;
    auto add = [&](const std::string& name, const std::string& content) {
        writeFile(folder + "/" + name, content);
        ++made.files;
        made.bytes += content.size();
    };
    for (int i = 0; i < 12'000; ++i)
        add(fmt::format("distinct {:05}.dat", i), randomBytes(std::size_t(1 + i), random));
    for (int i = 0; i < 1'000; ++i) {
        const std::size_t size = 20'000 + std::size_t(i);
        add(fmt::format("early {:04} a.dat", i), randomBytes(size, random));
        add(fmt::format("early {:04} b.dat", i), randomBytes(size, random));
    }
    for (int i = 0; i < 500; ++i) {
        std::string content = randomBytes(100'000 + std::size_t(i), random);
        add(fmt::format("late {:03} a.dat", i), content);
        content.back() = char(content.back() ^ 1);
        add(fmt::format("late {:03} b.dat", i), content);
    }
    for (int i = 0; i < 1'500; ++i) {
        const std::string content = randomBytes(40'000 + std::size_t(i) * 3, random);
        const int copies = 2 + i % 3;
        for (int copy = 0; copy < copies; ++copy)
            add(fmt::format("dup {:04}{}.dat", i, copy == 0 ? std::string() : fmt::format(" {}", copy + 1)),
                content);
    }
    for (int i = 0; i < 12; ++i) {
        const std::string content = randomBytes((std::size_t(8) << 20) + std::size_t(i) * 4096, random);
        for (int copy = 0; copy < 2 + i % 2; ++copy)
            add(fmt::format("large {:02}{}.bin", i, copy == 0 ? std::string() : fmt::format(" {}", copy + 1)),
                content);
    }
    return made;
}

double seconds(const std::function<void()>& work) {
    const auto started = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - started).count();
}

std::string makeScratch(const std::string& parent) {
    std::string pattern = parent + "/veltrip-bench-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        fail("cannot create a folder in " + parent);
    return pattern;
}

} // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    std::string workParent = tmp && *tmp ? tmp : "/var/tmp";
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--work" && i + 1 < argc)
            workParent = argv[++i];
        else if (argument == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            fail("usage: veltrip-bench-duplicates [--work FOLDER] [--runs N]");
    }

    const std::string work = makeScratch(workParent);
    const std::string folder = work + "/scan";
    if (::mkdir(folder.c_str(), 0755) != 0)
        fail("cannot create " + folder);
    std::mt19937_64 random(2001);
    const Folder made = makeFolder(folder, random);
    ::sync();
    fmt::print("folder of {} files, {:.0f} MB; {} hashing threads; best of {} warm runs each\n\n", made.files,
               double(made.bytes) / 1e6, std::thread::hardware_concurrency(), runs);

    std::vector<DuplicateScan::Group> groups;
    auto scan = [&] {
        const auto entries = DuplicateFiles::entries(folder);
        const auto signatures = DuplicateFiles::signatures(entries, std::thread::hardware_concurrency());
        groups = DuplicateScan::groups(entries, [&](const std::string& path) -> std::optional<std::string> {
            auto it = signatures.find(path);
            return it == signatures.end() ? std::nullopt : std::optional(it->second);
        });
        DuplicateReview::model(groups);
    };
    // Warm the cache for both sides.
    scan();
    runQuietly({"jdupes", "-q", "-m", folder});

    double reference = 1e300, ours = 1e300, recheck = 1e300;
    for (int run = 0; run < runs; ++run) {
        reference = std::min(reference, seconds([&] { runQuietly({"jdupes", "-q", "-m", folder}); }));
        ours = std::min(ours, seconds(scan));
    }
    const auto review = DuplicateReview::model(groups);
    for (int run = 0; run < runs; ++run) {
        recheck = std::min(recheck, seconds([&] {
                               DuplicateScan::verifiedCleanup(groups, DuplicateScan::KeepRule::firstInGroup,
                                                              DuplicateFiles::sameContent);
                           }));
    }
    fmt::print("{} groups, {} duplicates, {} reclaimable\n", review.groupCount, review.duplicateCount,
               review.reclaimableBytes);
    fmt::print("{:<40} jdupes -q -m {:>8.3f} s   scan {:>8.3f} s   ratio {:.3f}\n", "scan to review",
               reference, ours, ours / reference);
    fmt::print("{:<40} {:>8.3f} s for {} candidates\n", "clean-up re-check", recheck, review.duplicateCount);

    if (auto error = FileSystem::remove(work))
        fail("cannot remove " + work + ": " + *error);
    return 0;
}
