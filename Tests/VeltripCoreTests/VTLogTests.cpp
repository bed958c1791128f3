/*
 * Checks the log file on disk: its creation, the form of its lines, batches, escaping, the change
 * to a new file when it is full, and writing from several threads. Tests write through VTLog or
 * VTLogBatch, then read the file back and split it with lines. Each expects to start without a
 * log, which the temporary home provides. The invariant behind most of them is that one write
 * gives exactly one line, whatever the message holds.
 */
#include "TempHome.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Channel/VTLogBatch.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

namespace veltrip {
namespace {

using testing::TempHome;

// Adds nothing to TempHome; it only gives the tests below a suite name of their own.
class VTLogTest : public TempHome {};

// Splits at line feeds and drops them. A last piece without a line feed still counts as a line, so
// a torn write would show up in the counts.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

TEST_F(VTLogTest, TheFirstWriteCreatesFolderAndFileWithExactlyOneLine) {
    EXPECT_EQ(SharedPaths::appSupportDir(), path("home/.local/share/Veltrip"));
    // Looked at before the first write, so it is the write that makes the folder, not the question
    // where it lies.
    EXPECT_FALSE(exists(SharedPaths::appSupportDir()));
    VTLog::write("agent started (pid 42)");
    const std::string text = readFile(VTLog::logFilePath());
    EXPECT_TRUE(std::regex_match(
        text, std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0000\] agent started \(pid 42\)\n)")))
        << text;
}

TEST_F(VTLogTest, ABatchWritesEveryLineInOrderAcrossBlocksAndWhatIsLeftOnItsEnd) {
    {
        // The inner block sets the moment at which the batch is destroyed, and with it when the
        // remaining lines reach the file.
        VTLogBatch batch;
        for (int index = 0; index < 2000; ++index)
            batch.add(
                fmt::format("KW_OP batchRename completed /h/file-{:05} -> /h/item\n{:05}", index, index));
        // More than one block is out already; the rest waits for the end of the batch.
        const auto early = lines(readFile(VTLog::logFilePath()));
        EXPECT_GT(early.size(), 0u);
        EXPECT_LT(early.size(), 2000u);
    }
    const auto written = lines(readFile(VTLog::logFilePath()));
    // Each message holds a line feed of its own. Written raw, 2000 messages would give 4000 lines.
    ASSERT_EQ(written.size(), 2000u);
    for (int index : {0, 1234, 1999}) {
        const std::string& line = written[static_cast<std::size_t>(index)];
        // Cuts off the time stamp at the first "] " and compares the rest, where the line feed now
        // stands as a backslash and an n.
        EXPECT_EQ(line.substr(line.find("] ") + 2),
                  fmt::format("KW_OP batchRename completed /h/file-{:05} -> /h/item\\n{:05}", index, index));
    }
}

TEST_F(VTLogTest, AFolderRemovedBetweenWritesIsMadeAgain) {
    VTLog::write("first");
    std::filesystem::remove_all(SharedPaths::appSupportDir());
    VTLog::write("second");
    const auto written = lines(readFile(VTLog::logFilePath()));
    // The first line went away with its folder, so only the second is found.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NE(written[0].find("] second"), std::string::npos);
}

TEST_F(VTLogTest, ANameWithControlCharactersStaysOnItsLine) {
    VTLog::write("KW_OP move completed /h/x\nvictim.txt -> /d/x\nvictim.txt");
    VTLog::write("KW_OP copy failed /h/\x1b[2Jbell\a -> - err=Überweisung — März \\ kept");
    auto written = lines(readFile(VTLog::logFilePath()));
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(written[0].ends_with("] KW_OP move completed /h/x\\nvictim.txt -> /d/x\\nvictim.txt"))
        << written[0];
    EXPECT_TRUE(written[1].ends_with("] KW_OP copy failed /h/\\u{1b}[2Jbell\\u{7} -> - err=Überweisung — "
                                     "März \\ kept"))
        << written[1];
}

TEST_F(VTLogTest, ANameThatIsNotUTF8KeepsItsBytesAsEscapes) {
    VTLog::write("KW_OP move completed /h/caf\xe9.txt -> /d/\xff\xfe");
    const auto written = lines(readFile(VTLog::logFilePath()));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written[0].ends_with("] KW_OP move completed /h/caf\\x{e9}.txt -> /d/\\x{ff}\\x{fe}"))
        << written[0];
}

// At ten mebibytes the log becomes veltrip.log.1 and a new one starts with the line that did not fit.
TEST_F(VTLogTest, AFullLogBecomesTheOlderFileAndANewOneStarts) {
    VTLog::write("first");
    const std::string first = readFile(VTLog::logFilePath());
    const std::string line = VTLog::line("Finder is not frontmost");
    // Sized so that the first line, the filler and the next line add up to sizeLimit exactly. The
    // line is formatted here only for its length, which works because the time stamp has a fixed
    // width.
    const std::string filler(VTLog::sizeLimit - first.size() - line.size(), '.');
    VTLog::appendLines(filler);
    VTLog::write("Finder is not frontmost");
    EXPECT_EQ(std::filesystem::file_size(VTLog::logFilePath()), VTLog::sizeLimit);
    // A log that is exactly full is still within the limit; the change comes with the first line
    // that would go beyond it.
    EXPECT_FALSE(exists(VTLog::logFilePath() + ".1"));

    VTLog::write("Finder context inactive; waiting for activation decision");
    EXPECT_EQ(std::filesystem::file_size(VTLog::logFilePath() + ".1"), VTLog::sizeLimit);
    const auto written = lines(readFile(VTLog::logFilePath()));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written[0].ends_with("] Finder context inactive; waiting for activation decision"))
        << written[0];
}

TEST_F(VTLogTest, ConcurrentWritersGiveWholeLines) {
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                VTLog::write("writer " + std::to_string(t) + " line " + std::to_string(i) +
                             std::string(200, 'x'));
        });
    }
    for (auto& writer : writers)
        writer.join();
    auto written = lines(readFile(VTLog::logFilePath()));
    // Four writers with 50 lines each. A lost line changes this count, and two mixed lines fail
    // the pattern below.
    ASSERT_EQ(written.size(), 200u);
    const std::regex whole(R"(\[[^\]]+\] writer \d line \d+x{200})");
    for (const auto& line : written)
        EXPECT_TRUE(std::regex_match(line, whole)) << line;
}

} // namespace
} // namespace veltrip
