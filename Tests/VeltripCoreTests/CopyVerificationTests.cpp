/*
 * Runs verifyCopiesReceipt on real files with hashers supplied by the tests, so that the digests
 * and the set of files read are under control. Reports of finished operations go in; completed
 * copies are measured, some are hashed, and a receipt with a clause and a warning flag comes out,
 * while doubtful pairs are written to the log. The tests pin which files may be hashed, how many,
 * and what is concluded when a digest is not available.
 */
#include "VeltripCore/FileOps/CopyVerification.h"

#include "VeltripCore/Channel/VTLog.h"

#include "TempHome.h"

#include <fmt/format.h>

#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

using FileOpExecutor::FileOpReport;
using Outcome = FileOpReport::Outcome;

class CopyVerificationTest : public testing::TempHome {
protected:
    // A log file that does not exist reads as empty text, so a test can expect no lines whether or
    // not the file was ever created.
    static std::string log() { return exists(VTLog::logFilePath()) ? readFile(VTLog::logFilePath()) : ""; }

    struct Hashed {
        CopyVerification::Receipt receipt;
        // A multiset keeps repeats, so a file hashed twice makes the comparison fail where a plain
        // set would hide it.
        std::multiset<std::string> paths; // every file the hasher was asked for
    };
    // The receipt with a hasher that finds every file alike; it runs on several threads at once.
    static Hashed verifyNotingHashes(const std::vector<FileOpReport>& reports) {
        // The lock guards the path set against simultaneous inserts. The hasher refers to these
        // locals, so all its calls must have ended by the time verifyCopiesReceipt returns.
        std::mutex lock;
        Hashed hashed;
        hashed.receipt = CopyVerification::verifyCopiesReceipt(reports, FileOpExecutor::FileOps::real(),
                                                               [&](const std::string& file) {
                                                                   std::lock_guard guard(lock);
                                                                   hashed.paths.insert(file);
                                                                   return std::optional<std::string>("same");
                                                               });
        return hashed;
    }
};

// None of the three outcomes is a completed copy, so there is nothing to verify, even though the
// first source does exist on disk.
TEST_F(CopyVerificationTest, NothingCopiedGivesNoReceiptAndNoLines) {
    writeFile(path("a"), "a");
    const std::vector<FileOpReport> reports = {
        {path("a"), path("d/a"), Outcome::skippedByUser, std::nullopt},
        {path("b"), std::nullopt, Outcome::missingSource, std::nullopt},
        {path("c"), path("d/c"), Outcome::failed, "Permission denied"},
    };
    // This counter needs no lock because the hasher is expected not to run at all.
    int hashed = 0;
    const auto receipt = CopyVerification::verifyCopiesReceipt(reports, FileOpExecutor::FileOps::real(),
                                                               [&](const std::string&) {
                                                                   ++hashed;
                                                                   return std::optional<std::string>("x");
                                                               });
    EXPECT_EQ(receipt, CopyVerification::Receipt{});
    EXPECT_EQ(hashed, 0);
    EXPECT_EQ(log(), "");
}

TEST_F(CopyVerificationTest, OnlyTheFirstTwoHundredEligibleCopiesAreHashed) {
    std::vector<FileOpReport> reports;
    for (int i = 0; i < 250; ++i) {
        const auto name = fmt::format("f{:03}", i);
        // Each file holds its own four-character name, so source and copy have equal sizes and the
        // pairs beyond the hashing limit can still be verified.
        writeFile(path("src/" + name), name);
        writeFile(path("dst/" + name), name);
        reports.push_back({path("src/" + name), path("dst/" + name), Outcome::completed, std::nullopt});
    }
    const auto [receipt, hashedPaths] = verifyNotingHashes(reports);
    std::multiset<std::string> firstTwoHundred;
    for (int i = 0; i < 200; ++i) {
        firstTwoHundred.insert(path(fmt::format("src/f{:03}", i)));
        firstTwoHundred.insert(path(fmt::format("dst/f{:03}", i)));
    }
    // The limit counts copies and not files: 200 pairs make 400 hashed paths, taken from the front
    // of the report list.
    EXPECT_EQ(hashedPaths, firstTwoHundred);
    // The remaining 50 copies are verified by size and stay in the total, so the limit lowers the
    // strength of the check but not the number of copies covered.
    EXPECT_EQ(receipt.clause, "250 verified (200 by content)");
    EXPECT_FALSE(receipt.isWarning);
}

TEST_F(CopyVerificationTest, CopiesThatCannotBeHashedAreJudgedBySize) {
    writeFile(path("src/same"), "0123456789");
    writeFile(path("dst/same"), "0123456789");
    writeFile(path("src/longer"), "0123456789");
    writeFile(path("dst/longer"), "0123456789ab");
    writeFile(path("src/unreadable"), "0123");
    writeFile(path("dst/unreadable"), "0123");
    const std::vector<FileOpReport> reports = {
        {path("src/same"), path("dst/same"), Outcome::completed, std::nullopt},
        {path("src/longer"), path("dst/longer"), Outcome::completed, std::nullopt},
        {path("src/unreadable"), path("dst/unreadable"), Outcome::completed, std::nullopt},
        {path("src/vanished"), path("dst/vanished"), Outcome::completed, std::nullopt},
    };
    // The digest of one file cannot be read: that pair loses its content check, not its size check.
    const auto receipt = CopyVerification::verifyCopiesReceipt(
        reports, FileOpExecutor::FileOps::real(), [&](const std::string& file) -> std::optional<std::string> {
            // Returning no digest stands for a file that cannot be read; the other files use their
            // whole contents as the digest.
            if (file == path("dst/unreadable"))
                return std::nullopt;
            return testing::TempHome::readFile(file);
        });
    // "same" is verified by content, and "unreadable" by its 4 bytes on both sides. "longer" has
    // 10 bytes against 12: comparing digests would have made it a failure, so unverified shows
    // that its contents were not compared. "vanished" has no sizes to compare. Unverified copies
    // alone do not raise the warning.
    EXPECT_EQ(receipt.clause, "2 verified (1 by content), 2 unverified");
    EXPECT_FALSE(receipt.isWarning);
    // The log names both paths of an unverified pair, because the clause gives just the counts.
    EXPECT_NE(log().find("receipt unverified " + path("src/longer") + " -> " + path("dst/longer")),
              std::string::npos);
    EXPECT_NE(log().find("receipt unverified " + path("src/vanished") + " -> " + path("dst/vanished")),
              std::string::npos);
}

// Only a regular file is read for its digest: a link would be followed, a pipe would block.
TEST_F(CopyVerificationTest, OnlyRegularFilesAreHashed) {
    std::vector<FileOpReport> reports;
    for (const std::string side : {"src", "dst"}) {
        writeFile(path(side + "/file"), "x");
        writeFile(path(side + "/folder/inner"), "x");
        // The relative target resolves inside the link's own folder, so both links lead to
        // readable files. Following them would add paths to the hashed set.
        ASSERT_EQ(::symlink("file", path(side + "/link").c_str()), 0);
        ASSERT_EQ(::mkfifo(path(side + "/pipe").c_str(), 0600), 0);
    }
    // All five are reported as completed, so the type of the item on disk, not the outcome, has to
    // keep the others away from the hasher.
    for (const std::string name : {"file", "folder", "link", "pipe", "missing"})
        reports.push_back({path("src/" + name), path("dst/" + name), Outcome::completed, std::nullopt});
    const auto [receipt, hashedPaths] = verifyNotingHashes(reports);
    EXPECT_EQ(hashedPaths, (std::multiset<std::string>{path("src/file"), path("dst/file")}));
    // The folder and the pipe match by size; the link and the missing item cannot be verified.
    EXPECT_EQ(receipt.clause, "3 verified (1 by content), 2 unverified");
}

} // namespace
} // namespace veltrip
