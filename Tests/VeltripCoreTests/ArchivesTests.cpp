#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Archives/ZipTool.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace veltrip {
namespace {

using Archives::EntryState;
using Archives::ExtractPolicy;

Archives::PathExists existing(std::set<std::string> paths) {
    return [paths = std::move(paths)](const std::string& path) { return paths.contains(path); };
}

TEST(Archives, IsExtractableZip) {
    struct Case {
        std::vector<std::string> paths;
        bool expected;
    };
    const Case cases[] = {
        {{}, false},
        {{"/a/one.zip", "/a/two.zip"}, false},
        {{"/a/archive.zip.txt"}, false},
        {{"/a/.zip"}, false},
        {{"/a/.hidden.zip"}, false},
        {{"/a/Archive.Zip"}, true},
        {{"/a/Photos.ZIP"}, true},
        {{" /a/b.zip/ \n"}, true},
        {{"b.zip"}, true},
        {{"/"}, false},
        {{"/a/zip"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Archives::isExtractableZip(c.paths), c.expected) << ::testing::PrintToString(c.paths);
}

TEST(Archives, CompressPlanNamesAndNumbersTheArchive) {
    struct Case {
        std::vector<std::string> items;
        std::string folder;
        std::set<std::string> taken;
        std::string name;
        std::string path;
    };
    const Case cases[] = {
        {{"/d/Photos"}, "/d", {}, "Photos.zip", "/d/Photos.zip"},
        {{"/d/Photos/"}, "/d/", {"/d/Photos.zip", "/d/Photos 2.zip"}, "Photos 3.zip", "/d/Photos 3.zip"},
        {{"/d/notes.txt"}, "/d", {}, "notes.txt.zip", "/d/notes.txt.zip"},
        {{"/d/a", "/d/b"}, "/d", {}, "Archive.zip", "/d/Archive.zip"},
        {{"/d/a", "/d/b"}, "/d", {"/d/Archive.zip", "/d/Archive 2.zip"}, "Archive 3.zip", "/d/Archive 3.zip"},
        {{}, "/d", {}, "Archive.zip", "/d/Archive.zip"},
        {{"/"}, "/d", {}, "Archive.zip", "/d/Archive.zip"},
        {{"/etc"}, "/", {}, "etc.zip", "/etc.zip"},
        // Spaces around a name are the user's; only white space at the ends of the path goes.
        {{"  /d/a/ \n", "/d/a", "   "}, "/d", {}, "a.zip", "/d/a.zip"},
    };
    for (const auto& c : cases) {
        const auto plan = Archives::compressPlan(c.items, c.folder, existing(c.taken));
        EXPECT_EQ(plan.archiveName, c.name) << ::testing::PrintToString(c.items);
        EXPECT_EQ(plan.archivePath, c.path) << ::testing::PrintToString(c.items);
    }

    const auto plan = Archives::compressPlan({" /d/a/ ", "/d/a", "", "/d/b"}, "/d//", existing({}));
    EXPECT_EQ(plan.items, (std::vector<std::string>{"/d/a", "/d/b"}));
    EXPECT_EQ(plan.destinationDir, "/d");
    EXPECT_EQ(plan.itemCount(), 2);
    EXPECT_EQ(plan.logLine(), "archives: compress 2 item(s) \u2192 Archive.zip");
    EXPECT_TRUE(Archives::compressPlan({" "}, "/d", existing({})).isEmpty());
}

TEST(Archives, RelativeEntryName) {
    struct Case {
        std::string item;
        std::string folder;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"/a/b/c", "/a/", "b/c"}, {"/a", "/a", std::nullopt}, {"/ab", "/a", std::nullopt},
        {"/a/b", "/", "a/b"},     {"/a/-n", "/a", "-n"},      {" /a/b/ ", "/a", "b"},
        {"", "/a", std::nullopt}, {"/a/b", "", std::nullopt}, {"/b/c", "/a", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Archives::relativeEntryName(c.item, c.folder), c.expected)
            << c.item << " under " << c.folder;
}

TEST(Archives, TopLevelComponentKeepsTheNameExact) {
    const std::pair<std::string, std::string> cases[] = {
        {"folder/sub/file.txt", "folder"},
        {"/folder/", "folder"},
        {"//abs/file", "abs"},
        {"./x", "."},
        {"../up.txt", ".."},
        {" spaced /x", " spaced "},
        {"caf\xe9.txt", "caf\xe9.txt"},
        {"/", ""},
        {"", ""},
    };
    for (const auto& [entry, expected] : cases)
        EXPECT_EQ(Archives::topLevelComponent(entry), expected) << entry;
}

TEST(Archives, ParseZipEntryListKeepsNamesByteExact) {
    EXPECT_EQ(
        Archives::parseZipEntryList("dir/\r\n\nEmpty zipfile.\n padded \ncaf\xe9\ndir/x.txt\ndir/x.txt"),
        (std::vector<std::string>{"dir/", " padded ", "caf\xe9", "dir/x.txt", "dir/x.txt"}));
    EXPECT_TRUE(Archives::parseZipEntryList("Empty zipfile.\n\n").empty());
    EXPECT_TRUE(Archives::parseZipEntryList("").empty());
}

TEST(Archives, ExtractPlanRowsUnderEachPolicy) {
    const std::vector<std::string> entries{"dir/",       "dir/x.txt",    "dir/sub/y", "/abs/file",
                                           "report.pdf", "report 2.pdf", "Dir/z"};
    const auto taken = existing({"/d/report.pdf", "/d/dir"});
    struct Case {
        ExtractPolicy policy;
        std::vector<Archives::ExtractRow> rows;
        int writes;
    };
    const Case cases[] = {
        {ExtractPolicy::keepBoth,
         {{"dir", "/d/dir 2", EntryState::conflict, true},
          {"abs", "/d/abs", EntryState::new_, true},
          {"report.pdf", "/d/report 2.pdf", EntryState::conflict, true},
          // Its plain path was claimed by the row above.
          {"report 2.pdf", "/d/report 2 2.pdf", EntryState::new_, true},
          {"Dir", "/d/Dir", EntryState::new_, true}},
         5},
        {ExtractPolicy::skip,
         {{"dir", "/d/dir", EntryState::conflict, false},
          {"abs", "/d/abs", EntryState::new_, true},
          {"report.pdf", "/d/report.pdf", EntryState::conflict, false},
          {"report 2.pdf", "/d/report 2.pdf", EntryState::new_, true},
          {"Dir", "/d/Dir", EntryState::new_, true}},
         3},
        {ExtractPolicy::overwrite,
         {{"dir", "/d/dir", EntryState::conflict, true},
          {"abs", "/d/abs", EntryState::new_, true},
          {"report.pdf", "/d/report.pdf", EntryState::conflict, true},
          {"report 2.pdf", "/d/report 2.pdf", EntryState::new_, true},
          {"Dir", "/d/Dir", EntryState::new_, true}},
         5},
    };
    for (const auto& c : cases) {
        const auto plan = Archives::extractPlan("/a/x.zip/", "/d/", entries, c.policy, taken);
        EXPECT_EQ(plan.rows, c.rows) << toString(c.policy);
        EXPECT_EQ(plan.archivePath, "/a/x.zip");
        EXPECT_EQ(plan.destinationDir, "/d");
        EXPECT_EQ(plan.conflictCount(), 2);
        EXPECT_EQ(plan.writeCount(), c.writes);
    }
    EXPECT_EQ(Archives::extractPlan("/a/x.zip", "/d", entries, ExtractPolicy::skip, taken).logLine(),
              "archives: extract 5 entry(s) conflicts=2 policy=skip");
    EXPECT_TRUE(Archives::extractPlan("/a/x.zip", "/d", {"/", ""}, ExtractPolicy::skip, taken).isEmpty());
}

// The archives: "../x" and "./x" used to preview as conflicts with the parent folder and
// the destination itself, and a name given twice as an ordinary row.
TEST(Archives, ExtractPlanRefusesUnsafeAndRepeatedNames) {
    const std::vector<std::string> entries{"../up.txt", "./dot.txt", "ok.txt",    "same.txt", "same.txt",
                                           "dir/a",     "dir/./a",   "kept.txt",  "bell\a",   "folder/",
                                           "folder/",   "folder/x",  "/abs/file", "abs/file"};
    // Everything "exists" the way the disk answers for "/d/..", "/d/." and an existing item.
    const auto taken = existing({"/d/..", "/d/.", "/d/kept.txt"});
    struct Case {
        ExtractPolicy policy;
        std::vector<Archives::ExtractRow> rows;
        int writes;
        int skips;
    };
    const Archives::ExtractRow up{"..", "", EntryState::refused, false};
    const Archives::ExtractRow dot{".", "", EntryState::refused, false};
    const Archives::ExtractRow ok{"ok.txt", "/d/ok.txt", EntryState::new_, true};
    const Archives::ExtractRow same{"same.txt", "", EntryState::refused, false};
    const Archives::ExtractRow dir{"dir", "", EntryState::refused, false};
    const Archives::ExtractRow control{"bell\a", "", EntryState::refused, false};
    const Archives::ExtractRow folder{"folder", "/d/folder", EntryState::new_, true};
    const Archives::ExtractRow abs{"abs", "", EntryState::refused, false};
    const Case cases[] = {
        {ExtractPolicy::keepBoth,
         {up,
          dot,
          ok,
          same,
          dir,
          {"kept.txt", "/d/kept 2.txt", EntryState::conflict, true},
          control,
          folder,
          abs},
         3,
         0},
        {ExtractPolicy::skip,
         {up,
          dot,
          ok,
          same,
          dir,
          {"kept.txt", "/d/kept.txt", EntryState::conflict, false},
          control,
          folder,
          abs},
         2,
         1},
        {ExtractPolicy::overwrite,
         {up,
          dot,
          ok,
          same,
          dir,
          {"kept.txt", "/d/kept.txt", EntryState::conflict, true},
          control,
          folder,
          abs},
         3,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.policy)));
        const auto plan = Archives::extractPlan("/a/x.zip", "/d", entries, c.policy, taken);
        EXPECT_EQ(plan.rows, c.rows);
        // Only the real conflict is offered for Replace.
        EXPECT_EQ(plan.conflictCount(), 1);
        EXPECT_EQ(plan.refusedCount(), 6);
        EXPECT_EQ(plan.writeCount(), c.writes);
        EXPECT_EQ(plan.skipCount(), c.skips);

        const auto execution = Archives::extractExecution(plan, "/d/.kw-extract-1");
        EXPECT_EQ(execution.rejectedEntries,
                  (std::vector<std::string>{"..", ".", "same.txt", "dir", "bell\a", "abs"}));
        EXPECT_EQ(execution.skippedConflicts, c.skips);
        EXPECT_EQ(execution.moveCount(), c.writes);
    }
}

TEST(Archives, RepeatedEntriesAreThePathsUnzipWritesTwice) {
    struct Case {
        std::vector<std::string> entries;
        std::vector<std::string> repeated;
    };
    const Case cases[] = {
        {{"a", "b", "c/"}, {}},
        {{"same.txt", "same.txt"}, {"same.txt"}},
        {{"d/", "d/", "d/x"}, {}},
        {{"d/a", "d/./a", "d//b", "d/b", "/d/c", "d/c"}, {"d/a", "d/b", "d/c"}},
        // unzip drops ".." components, so both land on d/a.
        {{"d/../a", "d/a"}, {"d/a"}},
        {{"./x", "x"}, {"x"}},
        // A file and a folder of one name cannot both stand.
        {{"n", "n/"}, {"n"}},
        {{"A", "a"}, {}},
        {{" s ", "s"}, {}},
        {{"z", "y", "z", "y", "z"}, {"z", "y"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Archives::repeatedEntries(c.entries), c.repeated) << ::testing::PrintToString(c.entries);
}

TEST(Archives, SpaceNeededRoundsEachEntryToWholeBlocks) {
    using Archives::ZipEntryDetail;
    struct Case {
        std::vector<ZipEntryDetail> details;
        std::uint64_t blockSize;
        std::uint64_t needed;
        std::uint64_t listed;
    };
    const Case cases[] = {
        {{}, 4096, 0, 0},
        {{{"a", 1, 0}}, 4096, 4096, 1},
        {{{"a", 4096, 0}, {"b", 4097, 0}}, 4096, 3 * 4096, 8193},
        {{{"dir/", 0, 0}, {"dir/e", 0, 0}}, 4096, 4096, 0},
        {{{"big", 1ull << 40, 0}}, 512, 1ull << 40, 1ull << 40},
        // A volume that reports no block size counts bytes.
        {{{"a", 3, 0}}, 0, 3, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Archives::spaceNeeded(c.details, c.blockSize), c.needed);
        EXPECT_EQ(Archives::listedSize(c.details), c.listed);
    }
}

TEST(Archives, EntryStateTexts) {
    for (const auto state : {EntryState::new_, EntryState::conflict, EntryState::refused})
        EXPECT_EQ(fromString<EntryState>(toString(state)), state);
    EXPECT_EQ(Archives::displayText(EntryState::refused), "Refused");
    EXPECT_EQ(fromString<EntryState>("Refused"), std::nullopt);
}

TEST(Archives, ExtractExecutionMovesOnlySafeNames) {
    const std::vector<Archives::ExtractRow> rows{
        {"ok", "/d/ok", EntryState::new_, true},
        {"old", "/d/old", EntryState::conflict, true},
        {"kept", "/d/kept", EntryState::conflict, false},
        {"..", "/d/..", EntryState::new_, true},
        {".", "/d/.", EntryState::new_, true},
        {" ", "/d/ ", EntryState::new_, true},
        {"a\nb", "/d/a\nb", EntryState::new_, true},
        {"zero\u200bwidth", "/d/zero\u200bwidth", EntryState::new_, true},
        {"escape\x1b", "/d/escape\x1b", EntryState::new_, true},
        {"elsewhere", "/e/elsewhere", EntryState::new_, true},
        {" spaced ", "/d/ spaced ", EntryState::new_, true},
        {"caf\xe9", "/d/caf\xe9", EntryState::new_, true},
    };
    const Archives::ExtractPlan plan("/a/x.zip", "/d", ExtractPolicy::overwrite, rows);
    const auto execution = Archives::extractExecution(plan, "/d/.kw-extract-1/");
    EXPECT_EQ(execution.tempDir, "/d/.kw-extract-1");
    EXPECT_EQ(execution.moves, (std::vector<Archives::ExtractMove>{
                                   {"ok", "/d/.kw-extract-1/ok", "/d/ok", false},
                                   {"old", "/d/.kw-extract-1/old", "/d/old", true},
                                   {" spaced ", "/d/.kw-extract-1/ spaced ", "/d/ spaced ", false},
                                   {"caf\xe9", "/d/.kw-extract-1/caf\xe9", "/d/caf\xe9", false},
                               }));
    EXPECT_EQ(execution.skippedConflicts, 1);
    EXPECT_EQ(execution.rejectedEntries, (std::vector<std::string>{"..", ".", " ", "a\nb", "zero\u200bwidth",
                                                                   "escape\x1b", "elsewhere"}));
    EXPECT_EQ(execution.logLine(), "archives: extract-exec moves=4 replace=1 skip=1 rejected=7");
}

TEST(Archives, DestinationIsDirectChild) {
    const std::tuple<std::string, std::string, bool> cases[] = {
        {"/d/x", "/d", true},   {"/d/x/", "/d/", true},       {"/x", "/", true},
        {"//x", "/", false},    {"/d/x/y", "/d", false},      {"/dx", "/d", false},
        {"/d/..", "/d", false}, {"/d/ . ", "/d", false},      {"/d", "/d", false},
        {"/d/\t", "/d", false}, {"/d/a\u202eb", "/d", false},
    };
    for (const auto& [path, folder, expected] : cases)
        EXPECT_EQ(Archives::destinationIsDirectChild(path, folder), expected) << path << " in " << folder;
}

TEST(ZipTool, ArchiveArgumentMatchesOnlyTheOneFile) {
    const std::pair<std::string, std::string> cases[] = {
        {"/a/plain.zip", "/a/plain.zip"},
        {"/a/y?.zip", "/a/y[?].zip"},
        {"/a/m*.zip", "/a/m[*].zip"},
        {"/a/b[c].zip", "/a/b[[]c].zip"},
        // Inside a pattern a backslash escapes; outside one it is a plain character.
        {"/a/k\\?.zip", "/a/k\\\\[?].zip"},
        {"/a/k\\z.zip", "/a/k\\z.zip"},
        // Only the last component is a pattern.
        {"/a?/b*/y?.zip", "/a?/b*/y[?].zip"},
        {"-x.zip", "./-x.zip"},
        {"/a/-x.zip", "/a/-x.zip"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(ZipTool::archiveArgument(path), expected) << path;
    EXPECT_EQ(ZipTool::pathArgument("-n"), "./-n");
    EXPECT_EQ(ZipTool::pathArgument("sub/-n"), "sub/-n");
}

TEST(ZipTool, ToolMessageIsWhatUnzipSaidOnOneLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"[/in/cut.zip]\n  End-of-central-directory signature not found.  Either this file is not\n"
         "  a zipfile.\nzipinfo:  cannot find zipfile directory in one of /in/cut.zip or\n"
         "          /in/cut.zip.zip, period.\n",
         "End-of-central-directory signature not found. Either this file is not a zipfile. zipinfo: cannot "
         "find zipfile directory in one of /in/cut.zip or /in/cut.zip.zip, period."},
        {"\n\nerror: invalid zip file with overlapped components (possible zip bomb)\n",
         "error: invalid zip file with overlapped components (possible zip bomb)"},
        // Only the first line can be the archive's name.
        {"unzip: warning\n[not a name]\n", "unzip: warning [not a name]"},
        {"[/in/x.zip]\n", ""},
        {"", ""},
    };
    for (const auto& [standardError, expected] : cases)
        EXPECT_EQ(ZipTool::toolMessage(standardError), expected) << standardError;
}

TEST(ZipTool, ZipFailureSaysWhenTheDiskIsFull) {
    const std::tuple<int, std::string, std::string> cases[] = {
        {14,
         "zip I/O error: No space left on device\nzip error: Output file write failure (write error on zip "
         "file)\n",
         "Not enough disk space to write the archive"},
        {14, "zip I/O error: Disk quota exceeded\n", "Not enough disk space to write the archive"},
        {14, "zip I/O error: Input/output error\n", "zip exited 14"},
        {18, "zip warning: name not matched: x\n", "zip exited 18"},
        {0, "", "zip exited 0"},
    };
    for (const auto& [status, output, expected] : cases)
        EXPECT_EQ(ZipTool::zipFailure(status, output), expected) << output;
}

TEST(ZipTool, ParseVerboseListing) {
    const std::string listing = "Archive:  x.zip\n"
                                " Length   Method    Size  Cmpr    Date    Time   CRC-32   Name\n"
                                "--------  ------  ------- ---- ---------- ----- --------  ----\n"
                                "       2  Stored        2   0% 1980-01-01 00:00 15ce49f6   spaced \n"
                                "       0  Stored        0   0% 1980-01-01 00:00 00000000  dir/\n"
                                "12345678  Defl:N   123456  99% 2026-12-16 10:28 8cdc1683  dir/caf\xe9 x\n"
                                "--------          -------  ---                            -------\n"
                                "12345680           123458  99%                            3 files\n";
    EXPECT_EQ(ZipTool::parseVerboseListing(listing),
              (std::vector<Archives::ZipEntryDetail>{
                  {" spaced ", 2, 0x15ce49f6}, {"dir/", 0, 0}, {"dir/caf\xe9 x", 12345678, 0x8cdc1683}}));
    EXPECT_EQ(ZipTool::parseVerboseListing("Archive:  x.zip\nnot a listing\n"), std::nullopt);
    EXPECT_EQ(ZipTool::parseVerboseListing("--------\n       2  Stored  2  0% d t 15ce49f6 x\n--------\n"),
              std::nullopt);
}

} // namespace
} // namespace veltrip
