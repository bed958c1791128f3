/*
 * Checks the planning half of zip handling through tables of inputs and exact expected results.
 * Extraction cases follow one path: names, with or without the archive directory's details, become
 * entries, extractPlan groups them into one row for each top-level item, and extractExecution
 * turns the rows into moves out of a temporary folder. Whether a destination is taken is answered
 * by a fixed set of paths, so conflicts don't depend on the disk. Compression cases check the
 * archive's name and its numbering. The ZipTool cases cover how arguments are escaped for the
 * command-line tools and how their output becomes a message.
 */
#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Archives/ZipTool.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace veltrip {
namespace {

using Archives::EntryState;
using Archives::ExtractPolicy;

// Answers existence questions from a fixed set. The lambda owns the set, so the predicate stays
// valid after this call returns. Paths are compared byte for byte: with "/d/dir" in the set,
// "/d/Dir" is free.
Archives::PathExists existing(std::set<std::string> paths) {
    return [paths = std::move(paths)](const std::string& path) { return paths.contains(path); };
}

using Archives::Refusal;
using Archives::ZipEntry;

// Entries as a listing alone gives them.
std::vector<ZipEntry> listed(const std::vector<std::string>& names) {
    // With no directory details the only hint of a kind is a trailing slash, so these entries
    // carry no link target, size or encryption flag. Tests that need those build entries by hand.
    return Archives::zipEntries(names, std::nullopt);
}

// The fields are filled by position: the false is the encrypted flag, which has to be given to
// reach the link target after it.
ZipEntry link(const std::string& name, const std::string& target) {
    return {name, Archives::placedPath(name), ZipEntry::Kind::link, false, target};
}

// Kind, encryption flag and target keep their defaults. The placed path is computed here from the
// name as passed, so changing the name afterwards does not move the entry.
ZipEntry file(const std::string& name) {
    return {name, Archives::placedPath(name)};
}

// Exactly one path qualifies, once outer white space and a trailing slash are gone: " /a/b.zip/
// \n" counts as "/a/b.zip". The extension matches in any case, but a name that starts with a dot
// is turned down, which covers both ".zip" and ".hidden.zip".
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

// A single item lends its whole name, extension included, so notes.txt gives notes.txt.zip.
// Several items, no item, or "/" (which has no name to lend) fall back to Archive.zip. Numbering
// starts at 2 and goes before ".zip": with Photos.zip and Photos 2.zip taken, the result is Photos
// 3.zip.
TEST(Archives, CompressPlanNamesAndNumbersTheArchive) {
    // The taken paths are full paths, because the planner asks about the folder and the candidate
    // name joined together.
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

    // Cleaning comes before counting. " /d/a/ " and "/d/a" become one item and the empty path is
    // dropped, which leaves two, so the archive is named Archive.zip and not a.zip.
    const auto plan = Archives::compressPlan({" /d/a/ ", "/d/a", "", "/d/b"}, "/d//", existing({}));
    EXPECT_EQ(plan.items, (std::vector<std::string>{"/d/a", "/d/b"}));
    EXPECT_EQ(plan.destinationDir, "/d");
    EXPECT_EQ(plan.itemCount(), 2);
    EXPECT_EQ(plan.logLine(), "archives: compress 2 item(s) \u2192 Archive.zip");
    // A plan can be empty and still have a name, since an empty list is called Archive.zip above.
    // Emptiness has to be asked for with isEmpty, not read from the name.
    EXPECT_TRUE(Archives::compressPlan({" "}, "/d", existing({})).isEmpty());
}

// The item must lie strictly below the folder, and the match ends at a slash: "/ab" is not under
// "/a", and "/a" is not under itself. An empty item or folder gives no name. "-n" comes back with
// its bare dash; putting "./" before it is left to ZipTool::pathArgument.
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

// Leading slashes are skipped and the first component is returned untouched, with its spaces and
// with bytes that are not valid UTF-8. Unlike placedPath, this keeps "." and "..", so a result may
// be a name that can't be created.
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
    // Six line ends and a last line without one give five names: the blank line and the "Empty
    // zipfile." notice go, and so does the carriage return after "dir/". The second dir/x.txt
    // stays, because repeated names can only be detected later if the parser does not merge them.
    EXPECT_EQ(
        Archives::parseZipEntryList("dir/\r\n\nEmpty zipfile.\n padded \ncaf\xe9\ndir/x.txt\ndir/x.txt"),
        (std::vector<std::string>{"dir/", " padded ", "caf\xe9", "dir/x.txt", "dir/x.txt"}));
    EXPECT_TRUE(Archives::parseZipEntryList("Empty zipfile.\n\n").empty());
    EXPECT_TRUE(Archives::parseZipEntryList("").empty());
}

TEST(Archives, ExtractPlanRowsUnderEachPolicy) {
    // Seven entries make five rows, in order of first appearance: the three under "dir" share one
    // row. "Dir" gets its own, as names are compared with case.
    const auto entries =
        listed({"dir/", "dir/x.txt", "dir/sub/y", "/abs/file", "report.pdf", "report 2.pdf", "Dir/z"});
    const auto taken = existing({"/d/report.pdf", "/d/dir"});
    // The fields of a row, by position, are the listed name, the name unzip writes, the
    // destination, the state, whether it will be written, and then an optional refusal.
    struct Case {
        ExtractPolicy policy;
        std::vector<Archives::ExtractRow> rows;
        int writes;
    };
    // The state tells what is on disk and stays the same under the three policies; only the
    // destination and the write flag follow the policy. Under keepBoth, report.pdf is taken and
    // moves to "report 2.pdf". The archive's own "report 2.pdf" then finds that path claimed and
    // becomes "report 2 2.pdf", yet remains new because nothing on disk had its name. Skip leaves
    // out the two conflicts, so 5 - 2 = 3 writes.
    const Case cases[] = {
        {ExtractPolicy::keepBoth,
         {{"dir", "dir", "/d/dir 2", EntryState::conflict, true},
          {"abs", "abs", "/d/abs", EntryState::new_, true},
          {"report.pdf", "report.pdf", "/d/report 2.pdf", EntryState::conflict, true},
          // Its plain path was claimed by the row above.
          {"report 2.pdf", "report 2.pdf", "/d/report 2 2.pdf", EntryState::new_, true},
          {"Dir", "Dir", "/d/Dir", EntryState::new_, true}},
         5},
        {ExtractPolicy::skip,
         {{"dir", "dir", "/d/dir", EntryState::conflict, false},
          {"abs", "abs", "/d/abs", EntryState::new_, true},
          {"report.pdf", "report.pdf", "/d/report.pdf", EntryState::conflict, false},
          {"report 2.pdf", "report 2.pdf", "/d/report 2.pdf", EntryState::new_, true},
          {"Dir", "Dir", "/d/Dir", EntryState::new_, true}},
         3},
        {ExtractPolicy::overwrite,
         {{"dir", "dir", "/d/dir", EntryState::conflict, true},
          {"abs", "abs", "/d/abs", EntryState::new_, true},
          {"report.pdf", "report.pdf", "/d/report.pdf", EntryState::conflict, true},
          {"report 2.pdf", "report 2.pdf", "/d/report 2.pdf", EntryState::new_, true},
          {"Dir", "Dir", "/d/Dir", EntryState::new_, true}},
         5},
    };
    for (const auto& c : cases) {
        // The trailing slashes on both paths are deliberate: the plan must drop them, or joined
        // destinations would hold a double slash.
        const auto plan = Archives::extractPlan("/a/x.zip/", "/d/", entries, c.policy, taken);
        EXPECT_EQ(plan.rows, c.rows) << toString(c.policy);
        EXPECT_EQ(plan.archivePath, "/a/x.zip");
        EXPECT_EQ(plan.destinationDir, "/d");
        EXPECT_EQ(plan.conflictCount(), 2);
        EXPECT_EQ(plan.writeCount(), c.writes);
    }
    EXPECT_EQ(Archives::extractPlan("/a/x.zip", "/d", entries, ExtractPolicy::skip, taken).logLine(),
              "archives: extract 5 entry(s) conflicts=2 policy=skip");
    // Names made only of slashes and dots place nothing, so they give no row at all rather than a
    // refused one.
    EXPECT_TRUE(
        Archives::extractPlan("/a/x.zip", "/d", listed({"/", "", "./", "."}), ExtractPolicy::skip, taken)
            .isEmpty());
}

// "./x" is "x", as unzip writes it; "../x" climbs out and is refused, and so is a name given twice.
TEST(Archives, ExtractPlanRefusesUnsafeAndRepeatedNames) {
    // Sixteen entries become eleven rows. A path written twice refuses the whole top-level item:
    // dir/a and dir/./a both land on dir/a, and /abs/file and abs/file both on abs/file. The
    // doubled "folder/" is harmless, because making a folder twice overwrites nothing.
    const auto entries = listed({"../up.txt", "./dot.txt", "ok.txt", "same.txt", "same.txt", "dir/a",
                                 "dir/./a", "kept.txt", "bell\a", "folder/", "folder/", "folder/x",
                                 "/abs/file", "abs/file", "./sub/./y.txt", "a/../b"});
    // Everything "exists" the way the disk answers for "/d/..", "/d/." and an existing item.
    const auto taken = existing({"/d/..", "/d/.", "/d/kept.txt"});
    struct Case {
        ExtractPolicy policy;
        std::vector<Archives::ExtractRow> rows;
        int writes;
        int skips;
    };
    // A refused row has an empty destination and is never marked for writing, whatever the policy,
    // so the same refused rows serve the three cases below.
    const Archives::ExtractRow up{"up.txt", "up.txt", "", EntryState::refused, false, Refusal::leavesFolder};
    const Archives::ExtractRow dot{"dot.txt", "dot.txt", "/d/dot.txt", EntryState::new_, true};
    const Archives::ExtractRow ok{"ok.txt", "ok.txt", "/d/ok.txt", EntryState::new_, true};
    const Archives::ExtractRow same{"same.txt",          "same.txt", "",
                                    EntryState::refused, false,      Refusal::repeatedName};
    const Archives::ExtractRow dir{"dir", "dir", "", EntryState::refused, false, Refusal::repeatedName};
    // The row keeps the listed name with its control character, while the second name and the
    // destination are without it.
    const Archives::ExtractRow control{"bell\a", "bell", "/d/bell", EntryState::new_, true};
    const Archives::ExtractRow folder{"folder", "folder", "/d/folder", EntryState::new_, true};
    const Archives::ExtractRow abs{"abs", "abs", "", EntryState::refused, false, Refusal::repeatedName};
    const Archives::ExtractRow sub{"sub", "sub", "/d/sub", EntryState::new_, true};
    // unzip writes "a/../b" as "a/b": it never climbs, and neither does the name.
    const Archives::ExtractRow a{"a", "a", "/d/a", EntryState::new_, true};
    // Of eleven rows four are refused, which leaves seven writes. Only kept.txt reacts to the
    // policy: renamed, left alone (six writes and one skip) or replaced.
    const Case cases[] = {
        {ExtractPolicy::keepBoth,
         {up,
          dot,
          ok,
          same,
          dir,
          {"kept.txt", "kept.txt", "/d/kept 2.txt", EntryState::conflict, true},
          control,
          folder,
          abs,
          sub,
          a},
         7,
         0},
        {ExtractPolicy::skip,
         {up,
          dot,
          ok,
          same,
          dir,
          {"kept.txt", "kept.txt", "/d/kept.txt", EntryState::conflict, false},
          control,
          folder,
          abs,
          sub,
          a},
         6,
         1},
        {ExtractPolicy::overwrite,
         {up,
          dot,
          ok,
          same,
          dir,
          {"kept.txt", "kept.txt", "/d/kept.txt", EntryState::conflict, true},
          control,
          folder,
          abs,
          sub,
          a},
         7,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.policy)));
        const auto plan = Archives::extractPlan("/a/x.zip", "/d", entries, c.policy, taken);
        EXPECT_EQ(plan.rows, c.rows);
        // Only the real conflict is offered for Replace.
        EXPECT_EQ(plan.conflictCount(), 1);
        // Refusals are counted apart from conflicts and skips. Under skip the three groups add up
        // to the eleven rows: 6 writes, 1 skip and 4 refusals.
        EXPECT_EQ(plan.refusedCount(), 4);
        EXPECT_EQ(plan.writeCount(), c.writes);
        EXPECT_EQ(plan.skipCount(), c.skips);

        // Executing a plan has to agree with its counts: writes become moves, skipped conflicts
        // are only counted, and refused rows are handed back in plan order with their reasons.
        const auto execution = Archives::extractExecution(plan, "/d/.kw-extract-1");
        EXPECT_EQ(execution.rejectedEntries, (std::vector<Archives::ExtractRow>{up, same, dir, abs}));
        EXPECT_EQ(execution.skippedConflicts, c.skips);
        EXPECT_EQ(execution.moveCount(), c.writes);
    }
}

// Links are judged by where they lead from where they stand, through the archive's other links.
TEST(Archives, LinksThatLeadOutsideAreRefusedWithTheirReason) {
    // The label is printed on failure, since the rows alone don't tell which link rule was being
    // tried.
    struct Case {
        std::string what;
        std::vector<ZipEntry> entries;
        std::vector<Archives::ExtractRow> rows;
    };
    auto refused = [](const std::string& name, Refusal why) {
        return Archives::ExtractRow{name, name, "", EntryState::refused, false, why};
    };
    // Holds only while the plan is made for "/d" with nothing taken, as it is below; otherwise a
    // destination could be numbered.
    auto fresh = [](const std::string& name) {
        return Archives::ExtractRow{name, name, "/d/" + name, EntryState::new_, true};
    };
    // A target is followed from the link's own folder. From "sub", "../inner.txt" reaches the top
    // and stays inside, while "../../x" goes one level higher and is outside. Links met on the way
    // are followed too: "hop" goes through "sub", which already leads out. A loop never reaches a
    // place inside, so it counts as outside. Where a file is written through a link that leads
    // out, the outside reason wins over throughLink. An unknown target refuses nothing.
    const Case cases[] = {
        {"up two", {link("up", "../..")}, {refused("up", Refusal::linkOutside)}},
        {"a sibling outside",
         {link("lnk", "../escape-link-target.txt")},
         {refused("lnk", Refusal::linkOutside)}},
        {"absolute", {link("abs", "/etc/passwd")}, {refused("abs", Refusal::linkOutside)}},
        {"inside, next to it",
         {link("ok", "inner.txt"), file("inner.txt")},
         {fresh("ok"), fresh("inner.txt")}},
        {"inside, up and down again", {link("sub/fine", "../inner.txt")}, {fresh("sub")}},
        {"deep inside, climbing too far",
         {link("sub/deep", "../../x")},
         {refused("sub", Refusal::linkOutside)}},
        {"a dot-dot that stays inside", {link("a/b/c", "../../a/./x")}, {fresh("a")}},
        {"through a link of the archive that climbs",
         {link("hop", "sub/.."), link("sub", ".."), link("far", "hop/x")},
         {refused("hop", Refusal::linkOutside), refused("sub", Refusal::linkOutside),
          refused("far", Refusal::linkOutside)}},
        {"through a link of the archive that stays",
         {link("top", "sub"), link("via", "top/x")},
         {fresh("top"), fresh("via")}},
        {"a loop",
         {link("a", "b/x"), link("b", "a/y")},
         {refused("a", Refusal::linkOutside), refused("b", Refusal::linkOutside)}},
        {"written through a link",
         {link("lnk", "sub"), file("lnk/evil.txt")},
         {refused("lnk", Refusal::throughLink)}},
        {"written through a link that leads out",
         {link("out", "../x"), file("out/evil.txt")},
         {refused("out", Refusal::linkOutside)}},
        {"a link whose target is not known",
         {ZipEntry{"maybe", "maybe", ZipEntry::Kind::link}},
         {fresh("maybe")}},
    };
    for (const auto& c : cases) {
        const auto plan =
            Archives::extractPlan("/a/x.zip", "/d", c.entries, ExtractPolicy::keepBoth, existing({}));
        EXPECT_EQ(plan.rows, c.rows) << c.what;
    }
    EXPECT_EQ(Archives::displayText(Refusal::linkOutside), "Link points outside the destination folder");
}

TEST(Archives, EncryptedAndControlCharacterNamesSayWhatHappensToThem) {
    std::vector<ZipEntry> entries{file("secret/a.txt"),    file("plain.txt"), file("new\nline.txt"),
                                  file("zero\u200bwidth"), file("ver.txt;1"), file("\x01")};
    // One encrypted file is enough to refuse its whole top-level folder, so the row is "secret"
    // and not the file inside.
    entries[0].encrypted = true;
    // Only the listed name is changed, to the caret form a listing shows. The placed path was
    // computed from the raw name in file(), so this entry is shown as new^Jline.txt but lands as
    // newline.txt.
    entries[2].name = "new^Jline.txt";
    entries[5].name = "^A";
    const auto plan = Archives::extractPlan("/a/x.zip", "/d", entries, ExtractPolicy::keepBoth, existing({}));
    EXPECT_EQ(plan.rows,
              (std::vector<Archives::ExtractRow>{
                  {"secret", "secret", "", EntryState::refused, false, Refusal::encrypted},
                  {"plain.txt", "plain.txt", "/d/plain.txt", EntryState::new_, true},
                  // unzip leaves the line feed out of the name it writes: it lands under that name.
                  {"new^Jline.txt", "newline.txt", "/d/newline.txt", EntryState::new_, true},
                  // A format character unzip keeps cannot be created safely.
                  {"zero\u200bwidth", "zero\u200bwidth", "", EntryState::refused, false, Refusal::unsafeName},
                  {"ver.txt;1", "ver.txt", "/d/ver.txt", EntryState::new_, true},
                  // Nothing of the name is left.
                  {"^A", "", "", EntryState::refused, false, Refusal::unsafeName},
              }));
    const auto execution = Archives::extractExecution(plan, "/d/.kw-extract-1");
    // Index 1, because "secret" is refused and yields no move, which makes plain.txt move 0. The
    // source is the name unzip writes, not the listed one; a move from "new^Jline.txt" would find
    // no file.
    EXPECT_EQ(execution.moves[1], (Archives::ExtractMove{"new^Jline.txt", "/d/.kw-extract-1/newline.txt",
                                                         "/d/newline.txt", false}));
}

// Components "." and ".." and empty ones are dropped, not resolved: a/./b/../c.txt becomes
// a/b/c.txt. Control characters and the byte 0xff vanish. A last ";" with digits or nothing after
// it is cut once, from the final component of a file only: x;1;2 gives x;1, v;1/inner;22 gives
// v;1/inner, and folder;1/ keeps its ending. An empty result means nothing is left to write.
TEST(Archives, PlacedPathIsWhereUnzipWritesAnEntry) {
    // The literal with 0xff is split in two because a hex escape takes in any hex digits that
    // follow, and the "e" of "end" is one.
    const std::pair<std::string, std::string> cases[] = {
        {"dir/sub/file.txt", "dir/sub/file.txt"},
        {"./dot-x.txt", "dot-x.txt"},
        {"./sub/./y.txt", "sub/y.txt"},
        {"a/./b/../c.txt", "a/b/c.txt"},
        {"../up.txt", "up.txt"},
        {"//abs//file/", "abs/file"},
        {"new\nline.txt", "newline.txt"},
        {"tab\there", "tabhere"},
        {"del\x7f\x1b[31m", "del[31m"},
        {"ff\xff"
         "end",
         "ffend"},
        {"caf\xe9", "caf\xe9"},
        {"zero\u200bwidth", "zero\u200bwidth"},
        {"ver.txt;1", "ver.txt"},
        {"semi;", "semi"},
        {"semi;x", "semi;x"},
        {"v;1/inner;22", "v;1/inner"},
        {"x;1;2", "x;1"},
        {"folder;1/", "folder;1"},
        {"\x01", ""},
        {"./", ""},
        {"", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(Archives::placedPath(name), expected) << ::testing::PrintToString(name);
}

TEST(Archives, ZipEntriesTakeTheDirectorysFactsOnlyWhenItListsTheSameEntries) {
    using Archives::ZipEntryDetail;
    const std::vector<std::string> names{"new^Jline.txt", "lnk", "dir/", "secret"};
    // Details pair with names by position, and their fields run name, size, checksum, link,
    // encrypted, target. The raw line feed matches the listing's "^J", so the first pair is the
    // same entry.
    const std::vector<ZipEntryDetail> details{{"new\nline.txt", 2, 0},
                                              {"lnk", 5, 0, true, false, "../.."},
                                              {"dir/", 0, 0},
                                              {"secret", 6, 0, false, true}};
    EXPECT_EQ(
        Archives::zipEntries(names, details),
        (std::vector<ZipEntry>{{"new^Jline.txt", "newline.txt", ZipEntry::Kind::file, false, std::nullopt, 2},
                               {"lnk", "lnk", ZipEntry::Kind::link, false, "../..", 5},
                               {"dir/", "dir", ZipEntry::Kind::folder, false, std::nullopt, 0},
                               {"secret", "secret", ZipEntry::Kind::file, true, std::nullopt, 6}}));
    // A directory that disagrees with the listing says nothing: the names alone are taken.
    auto other = details;
    // One name that differs discards the details of the other entries as well, because the two
    // lists can no longer be paired with confidence. The link then looks like a plain file of
    // unknown size.
    other[0].name = "other";
    // Here the first entry is placed as "new^Jline.txt". Without the raw name, a caret and a
    // letter can't be told from a line feed that was shown that way.
    const std::vector<ZipEntry> namesOnly{{"new^Jline.txt", "new^Jline.txt"},
                                          {"lnk", "lnk"},
                                          {"dir/", "dir", ZipEntry::Kind::folder},
                                          {"secret", "secret"}};
    EXPECT_EQ(Archives::zipEntries(names, other), namesOnly);
    // Three details for four names: a difference in count is treated like a difference in name.
    EXPECT_EQ(Archives::zipEntries(names, std::vector<ZipEntryDetail>(details.begin(), details.end() - 1)),
              namesOnly);
    EXPECT_EQ(Archives::zipEntries(names, std::nullopt), namesOnly);
    // A control character becomes a caret and the character 64 places higher: line feed is 10, and
    // 74 is "J"; escape is 27, and 91 is "[". 0x7f and 0xe9 pass through unchanged.
    EXPECT_EQ(Archives::listedName("a\nb\x1b\x7f\xe9"), "a^Jb^[\x7f\xe9");
}

// unzip shows and writes some stored names otherwise: through their Unicode Path field, converted
// from the archive's character set, or with an MS-DOS system's backslashes as separators. Each is
// placed where unzip writes it, and keeps the directory's facts.
TEST(Archives, ZipEntriesArePlacedWhereUnzipWritesThem) {
    using Archives::ZipEntryDetail;
    // The stored name and the listed one differ here, and the flag is what lets them count as the
    // same entry.
    ZipEntryDetail unicode{"good.txt", 1, 11};
    unicode.hasUnicodePath = true;
    // With this flag the backslashes turn into slashes in both the entry's name and its placed
    // path, so "arc\sub\test" sits under "arc". The trailing one in "arc\" also makes that entry a
    // folder.
    ZipEntryDetail fromDos{"arc\\sub\\test", 3, 33};
    fromDos.backslashesSeparate = true;
    ZipEntryDetail dosFolder{"arc\\", 0, 0};
    dosFolder.backslashesSeparate = true;
    // From any other system a backslash is part of the name, as unzip takes it.
    const ZipEntryDetail fromUnix{"un\\ix.txt", 4, 44};
    ZipEntryDetail lzma{"lz.txt", 5, 55};
    lzma.method = 14;
    ZipEntryDetail unknown{"odd.bin", 6, 66};
    unknown.method = 77;
    // Same order as the names below. The third has no flag, but its byte 0x82 is outside ASCII, so
    // the listing may show it converted and the pair is still accepted.
    const std::vector<ZipEntryDetail> details{
        {"x1.txt", 2, 22}, unicode, {"caf\x82.txt", 7, 77}, dosFolder, fromDos, fromUnix, lzma, unknown};
    const std::vector<std::string> names{"x1.txt",         "g\u00f6\u00f6d.txt", "caf\u00e9.txt", "arc\\",
                                         "arc\\sub\\test", "un\\ix.txt",         "lz.txt",        "odd.bin"};
    // Methods outside this set mark an entry as one unzip can't extract. 14 is reported by name as
    // LZMA, and 77, which has no name here, as "method 77".
    const std::set<std::uint16_t> extractable{0, 8, 12};
    const auto entries = Archives::zipEntries(names, details, &extractable);
    auto expected = [](std::string name, std::string placed, std::uint64_t size, std::uint32_t crc,
                       std::optional<std::string> method = std::nullopt,
                       ZipEntry::Kind kind = ZipEntry::Kind::file) {
        return ZipEntry{std::move(name),  std::move(placed), kind, false, std::nullopt, size, crc,
                        std::move(method)};
    };
    EXPECT_EQ(entries,
              (std::vector<ZipEntry>{expected("x1.txt", "x1.txt", 2, 22),
                                     expected("g\u00f6\u00f6d.txt", "g\u00f6\u00f6d.txt", 1, 11),
                                     expected("caf\u00e9.txt", "caf\u00e9.txt", 7, 77),
                                     expected("arc/", "arc", 0, 0, std::nullopt, ZipEntry::Kind::folder),
                                     expected("arc/sub/test", "arc/sub/test", 3, 33),
                                     expected("un\\ix.txt", "un\\ix.txt", 4, 44),
                                     expected("lz.txt", "lz.txt", 5, 55, "LZMA"),
                                     expected("odd.bin", "odd.bin", 6, 66, "method 77")}));
    // A plain name the listing shows otherwise is no longer the same entry: nothing is taken.
    auto shifted = names;
    // Both names are plain ASCII, so no conversion explains the difference. The details are
    // dropped and the size is unknown.
    shifted[0] = "x2.txt";
    EXPECT_FALSE(Archives::zipEntries(shifted, details, &extractable)[0].size);

    // Planned by where unzip writes them: the backslashed item is "arc".
    const auto plan = Archives::extractPlan("/a.zip", "/d", entries, ExtractPolicy::keepBoth, existing({}));
    std::vector<std::string> rows;
    for (const auto& row : plan.rows) {
        // A refused row has an empty destination, which is why two spaces follow the arrow in the
        // last two expected strings. The method has to be passed along, because the refusal alone
        // does not say which one it was.
        rows.push_back(
            row.entryName + " -> " + row.destinationPath +
            (row.refusal ? " (" + Archives::displayText(*row.refusal, row.refusedMethod) + ")" : ""));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "x1.txt -> /d/x1.txt", "g\u00f6\u00f6d.txt -> /d/g\u00f6\u00f6d.txt",
                        "caf\u00e9.txt -> /d/caf\u00e9.txt", "arc -> /d/arc", "un\\ix.txt -> /d/un\\ix.txt",
                        "lz.txt ->  (Compressed with LZMA, which this system's unzip can't extract)",
                        "odd.bin ->  (Compressed with method 77, which this system's unzip can't extract)"}));
}

TEST(Archives, AnItemWithAMethodUnzipCannotUndoOrANameTooLongIsRefused) {
    // The kind must follow the trailing slash: a method on a folder's own entry is judged
    // differently from one on a file.
    auto entry = [](std::string name, std::optional<std::string> method = std::nullopt) {
        ZipEntry made{name, Archives::placedPath(name),
                      name.ends_with('/') ? ZipEntry::Kind::folder : ZipEntry::Kind::file};
        made.unsupportedMethod = std::move(method);
        return made;
    };
    // One byte past the 255 that a name may have by default. With ".txt" it is 260 long and
    // refuses "deep", while the name of exactly 255 below is accepted.
    const std::string longName(256, 'n');
    const std::vector<ZipEntry> entries{
        // A folder's own entry unzip skips, but it stands for what is written inside it.
        entry("kept/", "LZMA"),
        entry("kept/in.txt"),
        // An empty one it never makes.
        entry("empty/", "PPMd"),
        entry("mixed/"),
        entry("mixed/a.txt"),
        entry("mixed/b.xz", "XZ"),
        entry("deep/"),
        entry("deep/" + longName + ".txt"),
        entry(std::string(255, 'e')),
        entry("encrypted-too", "AES encryption"),
    };
    // A copy, so that the plain entries can be used again for the smaller volume. The last entry
    // now has both an unsupported method and encryption, and encryption is the reason given.
    auto withEncryption = entries;
    withEncryption.back().encrypted = true;
    const auto plan =
        Archives::extractPlan("/a.zip", "/d", withEncryption, ExtractPolicy::keepBoth, existing({}));
    std::vector<std::string> rows;
    for (const auto& row : plan.rows)
        rows.push_back(row.entryName + ": " +
                       (row.refusal ? Archives::displayText(*row.refusal, row.refusedMethod)
                                    : std::string(row.willWrite ? "writes" : "skips")));
    // Ten entries give six rows. One bad file refuses its whole folder, as b.xz does for "mixed";
    // the method on "kept/" is ignored because a file is written inside it. The two writes are
    // "kept" and the 255-character name.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "kept: writes",
                        "empty: Compressed with PPMd, which this system's unzip can't extract",
                        "mixed: Compressed with XZ, which this system's unzip can't extract",
                        "deep: Name too long",
                        std::string(255, 'e') + ": writes",
                        "encrypted-too: Encrypted: it needs a password",
                    }));
    EXPECT_EQ(plan.writeCount(), 2);
    // A volume that takes shorter names refuses shorter ones.
    const auto small =
        Archives::extractPlan("/a.zip", "/d", entries, ExtractPolicy::keepBoth, existing({}), 100);
    // Row 4 is the 255-character name, accepted under the default limit and refused under 100.
    EXPECT_EQ(small.rows[4].refusal, Refusal::nameTooLong);
}

// Entries are compared by placed path, and a path is reported once however often it recurs: z
// three times and y twice give z, y. Folder entries may repeat, as with "d/", but a file and a
// folder on one path clash. Case and spaces count, so "A" and "a" are different, as are " s " and
// "s".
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
        // unzip writes both without their control characters: one name.
        {{"a\nb", "ab"}, {"ab"}},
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
        EXPECT_EQ(Archives::repeatedEntries(listed(c.entries)), c.repeated)
            << ::testing::PrintToString(c.entries);
}

TEST(Archives, SpaceNeededRoundsEachEntryToWholeBlocks) {
    using Archives::ZipEntryDetail;
    struct Case {
        std::vector<ZipEntryDetail> details;
        std::uint64_t blockSize;
        std::uint64_t needed;
        std::uint64_t listed;
    };
    // 4096 bytes fill one block and 4097 need two, so three blocks are needed for 8193 listed
    // bytes. An empty file in its folder still costs one block in total, though the listed size is
    // 0. The terabyte case, 1 << 40, fails if a sum is ever kept in 32 bits.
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
    // The text from toString must parse back to the same state. The display text "Refused" is for
    // people and must not parse, so the two can't be mixed up.
    for (const auto state : {EntryState::new_, EntryState::conflict, EntryState::refused})
        EXPECT_EQ(fromString<EntryState>(toString(state)), state);
    EXPECT_EQ(Archives::displayText(EntryState::refused), "Refused");
    EXPECT_EQ(fromString<EntryState>("Refused"), std::nullopt);
}

TEST(Archives, ExtractExecutionMovesOnlySafeNames) {
    // The rows are written by hand so that they can hold names extractPlan would refuse. This
    // shows that extractExecution checks names and destinations itself and does not rely on the
    // plan.
    auto row = [](const std::string& name, const std::string& destination,
                  EntryState state = EntryState::new_, bool willWrite = true) {
        return Archives::ExtractRow{name, name, destination, state, willWrite};
    };
    const std::vector<Archives::ExtractRow> rows{
        row("ok", "/d/ok"),
        row("old", "/d/old", EntryState::conflict),
        row("kept", "/d/kept", EntryState::conflict, false),
        row("..", "/d/.."),
        row(".", "/d/."),
        row(" ", "/d/ "),
        row("a\nb", "/d/a\nb"),
        row("zero\u200bwidth", "/d/zero\u200bwidth"),
        row("escape\x1b", "/d/escape\x1b"),
        row("elsewhere", "/e/elsewhere"),
        row(" spaced ", "/d/ spaced "),
        row("caf\xe9", "/d/caf\xe9"),
        // Listed with a control character, written without it: moved from where unzip wrote it.
        {"new^Jline", "newline", "/d/newline", EntryState::new_, true},
        {"refused", "refused", "", EntryState::refused, false, Refusal::linkOutside},
    };
    // The write flags are taken from the rows as given: under overwrite a conflict would normally
    // be written, yet "kept" stays unwritten and counts as skipped.
    const Archives::ExtractPlan plan("/a/x.zip", "/d", ExtractPolicy::overwrite, rows);
    const auto execution = Archives::extractExecution(plan, "/d/.kw-extract-1/");
    EXPECT_EQ(execution.tempDir, "/d/.kw-extract-1");
    // The last field tells whether the move replaces something, and is true just for "old", the
    // one conflict that is written. Fourteen rows split into 5 moves, 1 skip and 8 rejections.
    EXPECT_EQ(execution.moves, (std::vector<Archives::ExtractMove>{
                                   {"ok", "/d/.kw-extract-1/ok", "/d/ok", false},
                                   {"old", "/d/.kw-extract-1/old", "/d/old", true},
                                   {" spaced ", "/d/.kw-extract-1/ spaced ", "/d/ spaced ", false},
                                   {"caf\xe9", "/d/.kw-extract-1/caf\xe9", "/d/caf\xe9", false},
                                   {"new^Jline", "/d/.kw-extract-1/newline", "/d/newline", false},
                               }));
    EXPECT_EQ(execution.skippedConflicts, 1);
    std::vector<std::string> rejected;
    for (const auto& each : execution.rejectedEntries) {
        rejected.push_back(each.entryName);
        // A row that arrives refused keeps its own reason. The other seven were marked for writing
        // and failed the check here, so they are given unsafeName, including "elsewhere", whose
        // fault is a destination outside "/d".
        EXPECT_EQ(each.refusal, each.entryName == "refused" ? Refusal::linkOutside : Refusal::unsafeName);
    }
    EXPECT_EQ(rejected, (std::vector<std::string>{"..", ".", " ", "a\nb", "zero\u200bwidth", "escape\x1b",
                                                  "elsewhere", "refused"}));
    EXPECT_EQ(execution.logLine(), "archives: extract-exec moves=5 replace=1 skip=1 rejected=8");
}

// One component must remain below the folder, after at most a trailing slash. A shared prefix is
// not enough: "/dx" is not in "/d". The last component may not be a dot name even when spaces
// surround it, as in " . ", nor hold a tab or a direction-changing character such as U+202E.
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
    // Plain paths get only the dash treatment. In "sub/-n" the dash isn't the first character of
    // the argument, so nothing is added.
    EXPECT_EQ(ZipTool::pathArgument("-n"), "./-n");
    EXPECT_EQ(ZipTool::pathArgument("sub/-n"), "sub/-n");
}

// Runs of white space, line breaks included, shrink to one space. A bracketed first line is the
// archive's name and is dropped; the same shape on a later line is part of the message. If nothing
// else was said the result is empty, so a caller needs its own text for that case.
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

// The output decides, not the status: 14 appears three times and means a full disk only where the
// text speaks of no space left or an exceeded quota. Anything else is reported by number, 0
// included, so telling success from failure is up to the caller.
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

} // namespace
} // namespace veltrip
