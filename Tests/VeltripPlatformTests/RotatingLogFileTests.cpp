#include "VeltripPlatform/RotatingLogFile.h"

#include "TempHome.h"
#include "Waiting.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace veltrip {
namespace {

using RotatingLogFileTest = testing::TempHome;

TEST_F(RotatingLogFileTest, AnAppendThatWouldPassTheLimitStartsANewFileAndKeepsOneOlder) {
    const std::string log = path("logs/app.log");
    EXPECT_EQ(RotatingLogFile::append(log, "first\n", 20), ENOENT);
    writeFile(path("logs/.keep"), "");
    struct Step {
        std::string bytes;
        std::string current;
        std::string older; // "-" when there is none
    };
    const Step steps[] = {
        {"aaaaaaaa\n", "aaaaaaaa\n", "-"},
        {"bbbbbbbbbb\n", "aaaaaaaa\nbbbbbbbbbb\n", "-"}, // exactly at the limit
        {"c\n", "c\n", "aaaaaaaa\nbbbbbbbbbb\n"},
        {"dddddddddddddddd\n", "c\ndddddddddddddddd\n", "aaaaaaaa\nbbbbbbbbbb\n"},
        // The one older file is replaced.
        {"e\n", "e\n", "c\ndddddddddddddddd\n"},
        // More than the limit at once goes whole into a file of its own.
        {std::string(30, 'f') + "\n", std::string(30, 'f') + "\n", "e\n"},
        {"g\n", "g\n", std::string(30, 'f') + "\n"},
        {"", "g\n", std::string(30, 'f') + "\n"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(RotatingLogFile::append(log, step.bytes, 20), 0);
        EXPECT_EQ(readFile(log), step.current) << step.bytes;
        EXPECT_EQ(exists(log + ".1") ? readFile(log + ".1") : "-", step.older) << step.bytes;
    }
    EXPECT_EQ(listFolder(path("logs")), (std::vector<std::string>{".keep", "app.log", "app.log.1"}));
}

// Threads of several processes append lines while the file fills up: it rotates once, and every line
// is in one of the two files, whole, once, and in its writer's order.
TEST_F(RotatingLogFileTest, WritersOfSeveralProcessesAndThreadsRotateOnceAndLoseNoLine) {
    const std::string log = path("app.log");
    constexpr int processes = 3, threads = 3, linesEach = 40;
    constexpr std::size_t lineSize = 100;
    // The whole run is 36,000 bytes: one rotation, and the second file stays below the limit.
    constexpr std::uint64_t limit = 20000;
    std::vector<pid_t> children;
    for (int process = 0; process < processes; ++process) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::vector<std::thread> writers;
            for (int thread = 0; thread < threads; ++thread) {
                writers.emplace_back([&, thread] {
                    for (int index = 0; index < linesEach; ++index) {
                        std::string line = fmt::format("writer {}.{} line {:03} ", process, thread, index);
                        line.resize(lineSize - 1, 'x');
                        RotatingLogFile::append(log, line + "\n", limit);
                    }
                });
            }
            for (auto& writer : writers)
                writer.join();
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        const int status = testing::Waiting::forChildEnd(child, "a writing process");
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const std::string older = readFile(log + ".1");
    const std::string current = readFile(log);
    EXPECT_LE(older.size(), limit);
    EXPECT_GT(older.size() + lineSize, limit);
    std::map<std::string, int> nextIndex;
    std::istringstream lines(older + current);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        ASSERT_EQ(line.size(), lineSize - 1) << line;
        const std::string writer = line.substr(0, line.find(" line "));
        const int index = std::stoi(line.substr(line.find(" line ") + 6, 3));
        EXPECT_EQ(index, nextIndex[writer]) << line;
        nextIndex[writer] = index + 1;
    }
    EXPECT_EQ(count, processes * threads * linesEach);
}

} // namespace
} // namespace veltrip
