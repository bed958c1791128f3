// Times the compress and extract jobs' work against zip and unzip run by hand on the same tree of
// 20,000 small files, in the same run, and prints each time and the ratio.
#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Archives/ZipCompression.h"
#include "VeltripCore/Archives/ZipExtraction.h"
#include "VeltripCore/Archives/ZipTool.h"
#include "VeltripPlatform/ChildProcess.h"
#include "VeltripPlatform/FileSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fmt/format.h>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace veltrip;
using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& message) {
    fmt::print(stderr, "bench: {}\n", message);
    std::exit(1);
}

void makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        fail("cannot create " + path);
}

void removeIfThere(const std::string& path) {
    if (FileSystem::exists(path)) {
        if (auto error = FileSystem::remove(path))
            fail("cannot remove " + path + ": " + *error);
    }
}

// 200 folders of 100 files, 0.5–8 KiB of text-like bytes each (zip compresses them, as it would
// documents).
void makeTree(const std::string& root) {
    std::mt19937_64 random(20000);
    const std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor ";
    makeFolder(root);
    for (int folder = 0; folder < 200; ++folder) {
        const std::string dir = fmt::format("{}/folder{:03}", root, folder);
        makeFolder(dir);
        for (int file = 0; file < 100; ++file) {
            const std::size_t size = 512 + random() % (8 * 1024 - 512);
            std::string content;
            while (content.size() < size)
                content += words.substr(random() % words.size(), 12) + std::to_string(random() % 1000);
            content.resize(size);
            const int fd = ::open(fmt::format("{}/file{:03}.txt", dir, file).c_str(),
                                  O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
                fail("cannot write into " + dir);
            ::close(fd);
        }
    }
}

void runTool(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& folder) {
    ChildProcess::Options options;
    options.workingDirectory = folder;
    const auto run = ChildProcess::run(program, arguments, options);
    if (!run.started() || run.exitStatus != 0)
        fail(program + " failed");
}

double seconds(const std::function<void()>& work) {
    ::sync();
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Best {
    double ours = 1e9;
    double reference = 1e9;
};

void print(const std::string& what, const std::string& reference, const Best& best, double limit) {
    const double ratio = best.ours / best.reference;
    fmt::print("{:<28} {:8.3f} s   {:<22} {:8.3f} s   ratio {:.3f} (at most {:.2f}){}\n", what, best.ours,
               reference, best.reference, ratio, limit, ratio <= limit ? "" : "  ABOVE");
}

} // namespace

int main(int argc, char** argv) {
    std::string work = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/var/tmp";
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--work")
            work = argv[i + 1];
        else if (option == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else
            fail("unknown option " + option);
    }
    const std::string root = work + "/veltrip-archive-bench-" + std::to_string(::getpid());
    makeFolder(root);
    const std::string source = root + "/source";
    makeFolder(source);
    makeTree(source + "/tree");
    fmt::print("tree of 20,000 files made in {}\n", source);

    auto quiet = [](const std::string&) {};
    Best compress, extract;
    for (int run = 0; run < runs; ++run) {
        const bool oursFirst = run % 2 == 0;
        auto ours = [&] {
            removeIfThere(source + "/tree.zip");
            const auto plan = Archives::compressPlan({source + "/tree"}, source, FileSystem::exists);
            compress.ours =
                std::min(compress.ours, seconds([&] {
                             const auto report =
                                 ZipCompression::run(plan, ZipCompression::entryNames(plan).names, {}, quiet);
                             if (report.outcome != FileOpExecutor::FileOpReport::Outcome::completed)
                                 fail("the compress job failed");
                         }));
        };
        auto reference = [&] {
            removeIfThere(source + "/reference.zip");
            compress.reference = std::min(
                compress.reference, seconds([&] {
                    runTool(ZipTool::zipProgram, {"-r", "-y", "-X", "-q", "reference.zip", "tree"}, source);
                }));
        };
        if (oursFirst) {
            ours();
            reference();
        } else {
            reference();
            ours();
        }
    }
    print("compress job", "zip -r -y -X -q", compress, 1.05);

    const std::string archive = source + "/tree.zip";
    const auto entries = ZipTool::listEntries(archive, quiet).entries;
    for (int run = 0; run < runs; ++run) {
        const bool oursFirst = run % 2 == 0;
        auto ours = [&] {
            const std::string dest = root + "/ours";
            removeIfThere(dest);
            makeFolder(dest);
            extract.ours =
                std::min(extract.ours, seconds([&] {
                             ZipExtraction::Hooks hooks;
                             hooks.log = quiet;
                             const auto reports = ZipExtraction::run(
                                 {archive, dest, entries, Archives::ExtractPolicy::keepBoth, {}}, hooks);
                             if (reports.size() != 1 ||
                                 reports[0].outcome != FileOpExecutor::FileOpReport::Outcome::completed)
                                 fail("the extract job failed");
                         }));
        };
        auto reference = [&] {
            const std::string dest = root + "/reference";
            removeIfThere(dest);
            makeFolder(dest);
            extract.reference =
                std::min(extract.reference, seconds([&] {
                             runTool(ZipTool::unzipProgram, {"-q", archive, "-d", dest}, root);
                         }));
        };
        if (oursFirst) {
            ours();
            reference();
        } else {
            reference();
            ours();
        }
    }
    print("extract job", "unzip -q -d", extract, 1.10);
    removeIfThere(root);
    return 0;
}
