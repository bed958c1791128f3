/*
 * Runs ZipExtraction on real files: archives are written below "in", listed with
 * ZipTool::listEntries, and the entries go to ZipExtraction::run with a policy, the confirmed
 * overwrites and the hooks. The tests then compare the reports, the tree under the destination and
 * the log lines, and in several cases also what unzip itself writes or what had to stay unchanged
 * elsewhere. ZipExtractionTest holds the helpers and the shared log; ZipExtractionPolicyTest adds
 * an item that is already in the destination. Hooks stand in for the user's answers, cancelling
 * and free space, so those outcomes don't depend on the machine.
 */
#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Archives/ZipExtraction.h"
#include "VeltripCore/Archives/ZipTool.h"
#include "VeltripCore/FileOps/FileOpResultSummary.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripPlatform/FileSystem.h"

#include "SmallVolume.h"
#include "StoredZipWriter.h"
#include "TempHome.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

using Archives::ExtractPolicy;
using Archives::ZipListResult;
using FileOpExecutor::FileOpReport;
using testing::StoredZipWriter;
using Kind = StoredZipWriter::Kind;

// Expected error texts, compared word for word through summary() and in some log lines, so a
// change of wording in the extraction has to be made here too. notExtracted is for an item that
// did not come out whole after unzip ran; the others name a reason of their own.
const std::string notExtracted = "Entry was not extracted (archive may be protected or damaged)";
const std::string unsafeName = "Its name can't be created safely";
const std::string leavesFolder = "Its path leads outside the destination folder";
const std::string linkOutside = "Link points outside the destination folder";
const std::string throughLink = "An entry would be written through a link";
const std::string encrypted = "Encrypted: it needs a password";
const std::string holdsMore = "This archive holds more data than it lists; nothing was extracted";

// Fixture with three folders: "in" for the archives, "dest" as the destination and "outside" as a
// place for hostile links to point to. They share one test home, so a walk of it shows a stray
// write between them. GoogleTest makes a new instance for each test, so the log starts empty.
class ZipExtractionTest : public veltrip::testing::TempHome {
protected:
    // The base goes first, because the folders lie below paths it provides. "outside" has to exist
    // for the link cases: a write through a link to it would then succeed and show up in
    // everythingElse().
    void SetUp() override {
        TempHome::SetUp();
        std::filesystem::create_directories(dest());
        std::filesystem::create_directories(path("in"));
        std::filesystem::create_directories(path("outside"));
    }

    std::string dest() const { return path("dest"); }
    std::string in(const std::string& name) const { return path("in/" + name); }
    // The Trash of the XDG layout, below the test's own home. An overwrite moves the replaced item
    // here, so the tests take a missing folder as proof that nothing was replaced.
    std::string trash() const { return path("home/.local/share/Trash/files"); }

    // Every item below `folder`, relative to it, links not followed.
    static std::set<std::string> tree(const std::string& folder) {
        std::set<std::string> out;
        std::error_code error;
        // The error_code forms don't throw: for a missing folder the iterator starts at its end,
        // and an error on the way ends the walk. An empty set alone therefore doesn't tell an
        // empty folder from a missing one.
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            out.insert(it->path().lexically_relative(folder).string());
        return out;
    }

    // The whole test home but the destination and the Trash: what must never change.
    std::set<std::string> everythingElse() const {
        // Compares paths, not contents. Both exclusions are prefixes, so other items directly in
        // the test home must not have names that begin with "dest", or they would go unwatched.
        // Take the snapshot after the archive is written, since "in" is part of it.
        std::set<std::string> out;
        for (const auto& item : tree(root())) {
            if (!item.starts_with("dest") && !item.starts_with("home/.local/share/Trash"))
                out.insert(item);
        }
        return out;
    }

    // Lists the archive as the window does, then extracts what it listed.
    ZipExtraction::Result extractWithNote(const std::string& archive, ExtractPolicy policy,
                                          std::set<std::string> confirmed = {},
                                          ZipExtraction::Hooks hooks = {}) {
        // The entries carry what the listing learned about links and encryption, and run() gets
        // them unchanged, so a wrong listing shows in the result. The check that follows is not
        // fatal: after a failed listing, run() still goes ahead with whatever entries there are.
        const auto listing =
            ZipTool::listEntries(archive, [&](const std::string& line) { log.push_back(line); });
        EXPECT_EQ(listing.kind, ZipListResult::Kind::entries) << archive;
        if (!hooks.log)
            hooks.log = [&](const std::string& line) { log.push_back(line); };
        return ZipExtraction::run({archive, dest(), listing.entries, policy, std::move(confirmed)}, hooks);
    }
    // For tests that need no note. Under ExtractPolicy::overwrite, an existing item whose
    // destination is missing from `confirmed` is a late collision, and hooks.askLateCollisions
    // decides about it.
    std::vector<FileOpReport> extract(const std::string& archive, ExtractPolicy policy,
                                      std::set<std::string> confirmed = {}, ZipExtraction::Hooks hooks = {}) {
        return extractWithNote(archive, policy, std::move(confirmed), std::move(hooks)).reports;
    }
    // The names of the listing's entries.
    static std::vector<std::string> names(const std::vector<Archives::ZipEntry>& entries) {
        std::vector<std::string> out;
        for (const auto& entry : entries)
            out.push_back(entry.name);
        return out;
    }
    // Matches whole lines. Lines from the listing and from earlier extractions of the same test
    // stay in the log, so a match doesn't prove that the last call wrote the line.
    bool logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    // "completed ok.txt": outcome and the name of the report's source, then the error if any.
    static std::vector<std::string> summary(const std::vector<FileOpReport>& reports) {
        // The name comes from the report's source, not its destination: an item kept beside an
        // existing one reads "completed Photos" though it landed as "Photos 2". Tests that care
        // about the new name check the destination or the tree as well.
        std::vector<std::string> out;
        for (const auto& report : reports) {
            out.push_back(std::string(toString(report.outcome)) + " " + ReferenceFormat::name(report.source) +
                          (report.error ? " err=" + *report.error : ""));
        }
        return out;
    }

    std::string zipProgram(const std::vector<std::string>& arguments, const std::string& folder) {
        // With sh -c, the first word after the script becomes $0 and the rest "$@", so the folder
        // and the arguments reach the shell as data and need no quoting. The cd lets names such as
        // "secret.txt" enter the archive without a leading folder.
        std::vector<std::string> command{"/bin/sh", "-c", "cd \"$0\" && exec /usr/bin/zip \"$@\"", folder};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return veltrip::testing::runProcess(command).output;
    }

    // Runs a Python script that writes an archive with the standard zipfile module; `out` holds the
    // archive's path.
    void python(const std::string& script, const std::string& archive) {
        // After -c, sys.argv[0] is "-c" itself and the archive's path is sys.argv[1], which the
        // prelude binds to `out` ahead of the script. The modules it imports need no import in the
        // scripts.
        const auto run = veltrip::testing::runProcess(
            {"/usr/bin/python3", "-c", "import sys, struct, zlib, zipfile\nout = sys.argv[1]\n" + script,
             archive});
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    // What "unzip -d" makes of the archive in a folder of its own: every item, and each file's content.
    std::map<std::string, std::string> unzipWrites(const std::string& archive) {
        // Emptied first, so files of an earlier case can't mix in. The exit code is not looked at,
        // because unzip ends non-zero on archives it merely warns about or extracts in part, and
        // such archives are compared here too. -o keeps it from asking about existing files.
        const std::string folder = path("by-unzip");
        std::filesystem::remove_all(folder);
        veltrip::testing::runProcess({"/usr/bin/unzip", "-o", "-q", archive, "-d", folder});
        return contents(folder);
    }
    static std::map<std::string, std::string> contents(const std::string& folder) {
        std::map<std::string, std::string> out;
        for (const auto& item : tree(folder)) {
            const std::string full = folder + "/" + item;
            // symlink_status looks at the item itself, so a link is not read through. Folders and
            // links get an empty string, the same as an empty file: a comparison shows names and
            // file contents, not the kind of an item.
            out[item] =
                std::filesystem::is_regular_file(std::filesystem::symlink_status(full)) ? readFile(full) : "";
        }
        return out;
    }
    void resetDestination() {
        std::filesystem::remove_all(dest());
        std::filesystem::create_directories(dest());
    }

    std::vector<std::string> log;
};

TEST_F(ZipExtractionTest, HostileCorpusNeverWritesOutsideTheDestination) {
    writeFile(path("src/secret.txt"), std::string(5000, 's'));
    writeFile(path("src/q.txt"), "q");
    zipProgram({"-q", "-P", "pw", in("encrypted.zip"), "secret.txt"}, path("src"));
    const std::string goodContent(4000, 'g');
    std::string damaged =
        StoredZipWriter().add("good.txt", goodContent).add("bad.txt", std::string(4000, 'b')).bytes();
    // Offset 30 + 8 + 4000 + 30 + 7 + 100 = 4175: a 30-byte local header with its 8-byte name,
    // good.txt's data, the second header with its 7-byte name, then 100 bytes into the data.
    // Flipping bits there leaves the structure readable but breaks bad.txt's checksum, so that
    // item alone fails.
    damaged[30 + 8 + goodContent.size() + 30 + 7 + 100] ^= 0x55; // inside bad.txt's stored data
    writeFile(in("damaged.zip"), damaged);

    // `listing` holds names as unzip shows them, `lands` the destination's tree with folders as
    // items of their own, and `reports` the lines of summary(), one for a top-level item and not
    // for an entry: "link" and "link/evil" share one.
    struct Case {
        std::string archive;
        // Called in the loop, after the destination is reset. encrypted.zip and damaged.zip are
        // made before the loop, so theirs do nothing.
        std::function<void()> make;
        std::vector<std::string> listing;
        std::set<std::string> lands;
        std::vector<std::string> reports;
        std::map<std::string, std::string> contents = {};
    };
    // Items refused from the listing are reported ahead of those unpacked: in control.zip the
    // refused name is the second entry but the first report. A failure found after unpacking keeps
    // its place, as bad.txt does. A leading slash is dropped, so "/abs/file" lands as "abs/file".
    const std::vector<Case> cases{
        {"up.zip",
         [&] { StoredZipWriter().add("../up.txt", "up").add("ok.txt", "ok").write(in("up.zip")); },
         {"../up.txt", "ok.txt"},
         {"ok.txt"},
         {"failed up.txt err=" + leavesFolder, "completed ok.txt"}},
        {"abs.zip",
         [&] { StoredZipWriter().add("/abs/file", "abs").write(in("abs.zip")); },
         {"/abs/file"},
         {"abs", "abs/file"},
         {"completed abs"}},
        {"link.zip",
         [&] {
             // The link comes first, so writing both entries in order would put "evil" into
             // "outside". The item is refused as one, with the link's own reason.
             StoredZipWriter()
                 .add("link", path("outside"), Kind::link)
                 .add("link/evil", "evil")
                 .write(in("link.zip"));
         },
         {"link", "link/evil"},
         {},
         {"failed link err=" + linkOutside}},
        {"encrypted.zip", [] {}, {"secret.txt"}, {}, {"failed secret.txt err=" + encrypted}},
        {"damaged.zip",
         [] {},
         {"good.txt", "bad.txt"},
         {"good.txt"},
         {"completed good.txt", "failed bad.txt err=" + notExtracted},
         {{"good.txt", goodContent}}},
        {"spaced.zip",
         [&] { StoredZipWriter().add(" spaced ", "sp").write(in("spaced.zip")); },
         {" spaced "},
         {" spaced "},
         {"completed  spaced "}},
        {"dash.zip",
         [&] { StoredZipWriter().add("-rf", "rf").write(in("dash.zip")); },
         {"-rf"},
         {"-rf"},
         {"completed -rf"}},
        {"latin1.zip",
         [&] { StoredZipWriter().add("caf\xe9/x", "x").write(in("latin1.zip")); },
         {"caf\xe9/x"},
         {"caf\xe9", "caf\xe9/x"},
         {"completed caf\xe9"}},
        // unzip shows a line feed as "^J" and writes the name without it: extracted under that name.
        // A format character it keeps is refused.
        {"control.zip",
         [&] {
             StoredZipWriter()
                 .add("a\nb", "nl")
                 .add("zero\u200bwidth", "cf")
                 .add("fine", "f")
                 .write(in("control.zip"));
         },
         {"a^Jb", "zero\u200bwidth", "fine"},
         {"ab", "fine"},
         {"failed zero\u200bwidth err=" + unsafeName, "completed ab", "completed fine"},
         {{"ab", "nl"}}},
        {"y?.zip",
         [&] {
             // Read as a wildcard, "y?.zip" also fits "yz.zip". Both exist, and z.txt must appear
             // neither in the listing nor in the destination.
             StoredZipWriter().add("q.txt", "q").write(in("y?.zip"));
             StoredZipWriter().add("z.txt", "z").write(in("yz.zip"));
         },
         {"q.txt"},
         {"q.txt"},
         {"completed q.txt"},
         {{"q.txt", "q"}}},
        {"-x.zip",
         [&] { StoredZipWriter().add("x.txt", "x").write(in("-x.zip")); },
         {"x.txt"},
         {"x.txt"},
         {"completed x.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        std::filesystem::remove_all(dest());
        std::filesystem::create_directories(dest());
        c.make();
        // Taken after make(), so the new archive is part of the state that must stay as it is.
        const auto before = everythingElse();
        const auto listing = ZipTool::listEntries(in(c.archive), [](const std::string&) {});
        EXPECT_EQ(names(listing.entries), c.listing);
        const auto reports = extract(in(c.archive), ExtractPolicy::overwrite);
        EXPECT_EQ(summary(reports), c.reports);
        EXPECT_EQ(tree(dest()), c.lands);
        EXPECT_EQ(everythingElse(), before);
        EXPECT_FALSE(exists(trash()));
        for (const auto& [name, content] : c.contents)
            EXPECT_EQ(readFile(dest() + "/" + name), content) << name;
    }
}

// One top-level folder that already exists in the destination.
class ZipExtractionPolicyTest : public ZipExtractionTest {
protected:
    // Both sides have a Photos folder but with different files, so the tree tells what happened:
    // old.jpg alone means untouched, new.jpg alone means replaced, and both under one Photos would
    // mean merged, which no test here expects.
    void SetUp() override {
        ZipExtractionTest::SetUp();
        StoredZipWriter()
            .add("Photos/", "", Kind::folder)
            .add("Photos/new.jpg", "new")
            .write(in("photos.zip"));
        writeFile(dest() + "/Photos/old.jpg", "old");
    }

    // What the window would pass once the user agreed to replace Photos. These are full
    // destination paths, like those askLateCollisions is given.
    std::set<std::string> existingPhotos() const { return {dest() + "/Photos"}; }
};

TEST_F(ZipExtractionPolicyTest, EachPolicyAgainstAnExistingItem) {
    auto reports = extract(in("photos.zip"), ExtractPolicy::keepBoth);
    EXPECT_EQ(summary(reports), (std::vector<std::string>{"completed Photos"}));
    EXPECT_EQ(reports[0].destination, dest() + "/Photos 2");
    EXPECT_EQ(tree(dest()),
              (std::set<std::string>{"Photos", "Photos/old.jpg", "Photos 2", "Photos 2/new.jpg"}));

    // Brings back the starting point for the skip run, which in turn leaves the destination
    // unchanged for the overwrite run.
    std::filesystem::remove_all(dest() + "/Photos 2");
    reports = extract(in("photos.zip"), ExtractPolicy::skip);
    EXPECT_EQ(summary(reports), (std::vector<std::string>{"skippedByUser Photos"}));
    EXPECT_EQ(tree(dest()), (std::set<std::string>{"Photos", "Photos/old.jpg"}));

    bool asked = false;
    ZipExtraction::Hooks hooks;
    // Must not be called, since `confirmed` covers Photos. The nullopt would cancel the item, so a
    // needless question would show in the reports too.
    hooks.askLateCollisions = [&](const std::vector<std::string>&) {
        asked = true;
        return std::optional<ConflictResolution>();
    };
    reports = extract(in("photos.zip"), ExtractPolicy::overwrite, existingPhotos(), hooks);
    EXPECT_FALSE(asked);
    EXPECT_EQ(summary(reports), (std::vector<std::string>{"completed Photos"}));
    EXPECT_EQ(tree(dest()), (std::set<std::string>{"Photos", "Photos/new.jpg"}));
    // Photos is replaced as a whole and not merged: old.jpg left the destination together with its
    // folder and can be found in the Trash.
    EXPECT_EQ(readFile(trash() + "/Photos/old.jpg"), "old");
    EXPECT_EQ(listFolder(dest()), (std::vector<std::string>{"Photos"})) << "no .kw- folder left";
    // A replaced item counts both as a move and as a replacement, hence moves=1 and replace=1 for
    // a single item.
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "archiveExtract execute: archives: extract-exec moves=1 replace=1 skip=0 rejected=0 "
                        "unzipStatus=0"),
              log.end());
}

// `confirmed` stays empty, so ExtractPolicy::overwrite may not replace Photos without asking. An
// answer gives the outcome of the matching policy, and nullopt, the user cancelling, leaves the
// destination as it was.
TEST_F(ZipExtractionPolicyTest, LateCollisionAnsweredEachWay) {
    struct Case {
        std::optional<ConflictResolution> answer;
        std::vector<std::string> reports;
        std::set<std::string> lands;
        bool trashed;
    };
    const Case cases[] = {
        {ConflictResolution::keepBoth,
         {"completed Photos"},
         {"Photos", "Photos/old.jpg", "Photos 2", "Photos 2/new.jpg"},
         false},
        {ConflictResolution::skip, {"skippedByUser Photos"}, {"Photos", "Photos/old.jpg"}, false},
        {ConflictResolution::replace, {"completed Photos"}, {"Photos", "Photos/new.jpg"}, true},
        {std::nullopt, {"cancelled Photos"}, {"Photos", "Photos/old.jpg"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer ? std::string(toString(*c.answer)) : "cancel");
        std::filesystem::remove_all(dest());
        // The Trash has to go as well: the replace case puts Photos/old.jpg there, and the cancel
        // case after it expects none.
        std::filesystem::remove_all(trash());
        writeFile(dest() + "/Photos/old.jpg", "old");
        std::vector<std::string> question;
        ZipExtraction::Hooks hooks;
        hooks.askLateCollisions = [&](const std::vector<std::string>& destinations) {
            question = destinations;
            return c.answer;
        };
        // The window confirmed nothing: the existing Photos appeared after it planned.
        const auto reports = extract(in("photos.zip"), ExtractPolicy::overwrite, {}, hooks);
        EXPECT_EQ(question, (std::vector<std::string>{dest() + "/Photos"}));
        EXPECT_EQ(summary(reports), c.reports);
        EXPECT_EQ(tree(dest()), c.lands);
        EXPECT_EQ(exists(trash() + "/Photos/old.jpg"), c.trashed);
    }
}

// Keep Both chosen late numbers the item past the names the archive's other items land under.
TEST_F(ZipExtractionPolicyTest, ALateKeepBothNameIsNoneOfTheArchivesOwn) {
    // "Photos 2" is free in the destination but taken by the archive's second item. Numbering by
    // the destination alone would give both items that name; with the archive's own names counted
    // too, Photos goes past 2 to "Photos 3".
    StoredZipWriter()
        .add("Photos/", "", Kind::folder)
        .add("Photos/new.jpg", "new")
        .add("Photos 2/", "", Kind::folder)
        .add("Photos 2/second.jpg", "second")
        .write(in("numbered.zip"));
    ZipExtraction::Hooks hooks;
    hooks.askLateCollisions = [](const std::vector<std::string>&) {
        return std::optional(ConflictResolution::keepBoth);
    };
    const auto reports = extract(in("numbered.zip"), ExtractPolicy::overwrite, {}, hooks);
    EXPECT_EQ(summary(reports), (std::vector<std::string>{"completed Photos", "completed Photos 2"}));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].destination, dest() + "/Photos 3");
    EXPECT_EQ(tree(dest()), (std::set<std::string>{"Photos", "Photos/old.jpg", "Photos 2",
                                                   "Photos 2/second.jpg", "Photos 3", "Photos 3/new.jpg"}));
}

TEST_F(ZipExtractionPolicyTest, CancelWhileUnpackingOrBetweenMoves) {
    ZipExtraction::Hooks hooks;
    // True from the first check on, so the run ends before an item is moved and the destination
    // keeps its old tree.
    hooks.shouldCancel = [] { return true; };
    auto reports = extract(in("photos.zip"), ExtractPolicy::keepBoth, {}, hooks);
    EXPECT_EQ(summary(reports), (std::vector<std::string>{"cancelled Photos"}));
    EXPECT_EQ(tree(dest()), (std::set<std::string>{"Photos", "Photos/old.jpg"}));

    StoredZipWriter().add("one", "1").add("two", "2").add("three", "3").write(in("three.zip"));
    bool cancel = false;
    std::vector<FileOpExecutor::Progress> progress;
    hooks.shouldCancel = [&] { return cancel; };
    hooks.progress = [&](const FileOpExecutor::Progress& value) {
        progress.push_back(value);
        // Assigned and not just set, so the flag follows the latest value: it turns true once
        // "one" has been moved, and "two" and "three" are then cancelled. What was already moved
        // stays in the destination.
        cancel = value.completedItems == 1;
    };
    reports = extract(in("three.zip"), ExtractPolicy::keepBoth, {}, hooks);
    EXPECT_EQ(summary(reports),
              (std::vector<std::string>{"completed one", "cancelled two", "cancelled three"}));
    EXPECT_EQ(tree(dest()), (std::set<std::string>{"Photos", "Photos/old.jpg", "one"}));
    // At least the preparing report, the one that set off the cancel, and the finished report,
    // which comes even after a cancel.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front().phase, FileOpExecutor::Progress::Phase::preparing);
    EXPECT_EQ(progress.back().phase, FileOpExecutor::Progress::Phase::finished);
}

TEST_F(ZipExtractionPolicyTest, SpacedNameNeverTrashesTheUnspacedItem) {
    // Under ExtractPolicy::overwrite, a name trimmed on the way would meet the existing Photos.
    // With its spaces kept, " Photos " is a different name, so nothing collides and both stay side
    // by side. The double space in the expected summary is the separator and the name's own first
    // space.
    StoredZipWriter().add(" Photos ", "spaced").write(in("spaced.zip"));
    const auto reports = extract(in("spaced.zip"), ExtractPolicy::overwrite);
    EXPECT_EQ(summary(reports), (std::vector<std::string>{"completed  Photos "}));
    EXPECT_EQ(readFile(dest() + "/ Photos "), "spaced");
    EXPECT_EQ(readFile(dest() + "/Photos/old.jpg"), "old");
    EXPECT_FALSE(exists(trash()));
}

TEST_F(ZipExtractionTest, NothingSafeToMoveFailsWithTheReasonAndTheListingFailuresAreLogged) {
    // With its leading slash dropped, the second name is still "../../../up". The reports and the
    // log show the last part of a refused path, "escape" and "up", and names refused for the same
    // reason share one log line.
    StoredZipWriter().add("../escape", "x").add("/../../../up", "y").write(in("evil.zip"));
    const auto reports = extract(in("evil.zip"), ExtractPolicy::keepBoth);
    EXPECT_EQ(summary(reports), (std::vector<std::string>{"failed escape err=" + leavesFolder,
                                                          "failed up err=" + leavesFolder}));
    EXPECT_TRUE(tree(dest()).empty());
    EXPECT_TRUE(logged("archiveExtract execute: REJECTED unsafe entries [\"escape\", \"up\"] (" +
                       leavesFolder + ")"));

    std::vector<std::string> listingLog;
    auto record = [&](const std::string& line) { listingLog.push_back(line); };
    StoredZipWriter().write(in("empty.zip"));
    EXPECT_EQ(ZipTool::listEntries(in("empty.zip"), record).kind, ZipListResult::Kind::empty);
    std::string cut = StoredZipWriter().add("a", std::string(100, 'a')).bytes();
    // The 30 bytes take away the 22-byte end record and 8 bytes of the directory before it, so
    // unzip finds no end of the archive.
    writeFile(in("cut.zip"), cut.substr(0, cut.size() - 30));
    EXPECT_EQ(ZipTool::listEntries(in("cut.zip"), record),
              (ZipListResult{ZipListResult::Kind::failed, {}, "Couldn't read this archive."}));
    // One line for two listings: an empty archive is a result of its own and logs nothing, while
    // the cut one is a failure and logs unzip's exit code.
    ASSERT_EQ(listingLog.size(), 1u);
    EXPECT_TRUE(listingLog[0].starts_with("archiveExtract: unzip -Z1 exit=9 err=")) << listingLog[0];
}

TEST_F(ZipExtractionTest, RefusedItemsAreFailuresBesideTheExtractedOnes) {
    // Both same.txt entries map to one item, and neither content wins: the item is refused as a
    // whole, so "first" and "second" both stay out of the destination. The pair is found though
    // "./dot.txt" stands between them.
    StoredZipWriter()
        .add("same.txt", "first")
        .add("./dot.txt", "d")
        .add("same.txt", "second")
        .add("other.txt", "o")
        .write(in("twice.zip"));
    const auto reports = extract(in("twice.zip"), ExtractPolicy::overwrite);
    EXPECT_EQ(summary(reports), (std::vector<std::string>{
                                    "failed same.txt err=A name in this item is given twice in the archive",
                                    "completed dot.txt", "completed other.txt"}));
    EXPECT_EQ(tree(dest()), (std::set<std::string>{"dot.txt", "other.txt"}));
    EXPECT_TRUE(logged("archiveExtract execute: names given more than once [\"same.txt\"]"));
    EXPECT_FALSE(exists(trash()));
}

// Archivers and scripts that write "./" in front of every name: unzip drops it, and so do we.
TEST_F(ZipExtractionTest, EntriesLedByADotComponentExtract) {
    // The bare "./" entry names the destination itself and yields no item, which leaves three
    // reports for five entries. A dot inside a path goes too: "./sub/./y.txt" lands as
    // "sub/y.txt". "dir/deep" has no entry of its own and is made for z.txt.
    StoredZipWriter()
        .add("./", "", Kind::folder)
        .add("./dot-x.txt", "x")
        .add("./sub/./y.txt", "y")
        .add("./dir/", "", Kind::folder)
        .add("./dir/deep/z.txt", "z")
        .write(in("dots.zip"));
    const auto reports = extract(in("dots.zip"), ExtractPolicy::keepBoth);
    EXPECT_EQ(summary(reports),
              (std::vector<std::string>{"completed dot-x.txt", "completed sub", "completed dir"}));
    EXPECT_EQ(tree(dest()),
              (std::set<std::string>{"dot-x.txt", "sub", "sub/y.txt", "dir", "dir/deep", "dir/deep/z.txt"}));
    EXPECT_EQ(readFile(dest() + "/dir/deep/z.txt"), "z");
}

TEST_F(ZipExtractionTest, LinksThatLeadOutsideAreRefusedAndNothingIsCreatedForThem) {
    // Where a link leads is judged from its own folder. "sub/fine" climbs once from "sub" and
    // stays inside, while the same "../" at the top, in "lnk", leaves. "lnk" is refused although
    // its target does not exist, and "ok" is accepted although inner.txt comes after it. "via"
    // points inside but is refused for the entry written below it.
    StoredZipWriter()
        .add("up", "../..", Kind::link)
        .add("lnk", "../escape-link-target.txt", Kind::link)
        .add("abs", "/etc/passwd", Kind::link)
        .add("ok", "inner.txt", Kind::link)
        .add("inner.txt", "in")
        .add("sub/", "", Kind::folder)
        .add("sub/fine", "../inner.txt", Kind::link)
        .add("via", "sub", Kind::link)
        .add("via/evil.txt", "evil")
        .write(in("links.zip"));
    const auto listing = ZipTool::listEntries(in("links.zip"), [](const std::string&) {});
    // Known from the archive's directory before anything is unpacked.
    ASSERT_EQ(listing.entries.size(), 9u);
    EXPECT_EQ(listing.entries[0].kind, Archives::ZipEntry::Kind::link);
    EXPECT_EQ(listing.entries[0].linkTarget, "../..");

    const auto before = everythingElse();
    const auto reports = extract(in("links.zip"), ExtractPolicy::keepBoth);
    EXPECT_EQ(summary(reports),
              (std::vector<std::string>{"failed up err=" + linkOutside, "failed lnk err=" + linkOutside,
                                        "failed abs err=" + linkOutside, "failed via err=" + throughLink,
                                        "completed ok", "completed inner.txt", "completed sub"}));
    EXPECT_EQ(tree(dest()), (std::set<std::string>{"ok", "inner.txt", "sub", "sub/fine"}));
    EXPECT_EQ(FileSystem::linkTarget(dest() + "/sub/fine"), "../inner.txt");
    EXPECT_EQ(everythingElse(), before);
    // "via" is missing from this line because it was refused for another reason, throughLink.
    EXPECT_TRUE(logged("archiveExtract execute: REJECTED unsafe entries [\"up\", \"lnk\", \"abs\"] (" +
                       linkOutside + ")"));
}

// Where the archive's directory could not be read, the links unzip made are judged all the same,
// and an item unzip skipped for want of a password says so.
TEST_F(ZipExtractionTest, WithoutTheDirectorysFactsWhatUnzipWroteIsJudged) {
    StoredZipWriter()
        .add("lnk", path("outside"), Kind::link)
        .add("lnk/evil", "evil")
        .add("up", "..", Kind::link)
        .add("fine.txt", "f")
        .write(in("links.zip"));
    writeFile(path("src/secret.txt"), "secret");
    writeFile(path("src/plain.txt"), "plain");
    zipProgram({"-q", in("mixed.zip"), "plain.txt"}, path("src"));
    zipProgram({"-q", "-P", "pw", in("mixed.zip"), "secret.txt"}, path("src"));

    struct Case {
        std::string archive;
        std::vector<std::string> names;
        std::vector<std::string> reports;
        std::set<std::string> lands;
    };
    // secret.txt is reported after plain.txt here: its refusal is known once unzip has run and not
    // from the listing, so the report keeps the archive's order.
    const Case cases[] = {
        {"links.zip",
         {"lnk", "lnk/evil", "up", "fine.txt"},
         {"failed lnk err=" + linkOutside, "failed up err=" + linkOutside, "completed fine.txt"},
         {"fine.txt"}},
        {"mixed.zip",
         {"plain.txt", "secret.txt"},
         {"completed plain.txt", "failed secret.txt err=" + encrypted},
         {"plain.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        std::filesystem::remove_all(dest());
        std::filesystem::create_directories(dest());
        ZipExtraction::Hooks hooks;
        hooks.log = [&](const std::string& line) { log.push_back(line); };
        // The nullopt stands for a directory that could not be read, so the entries carry no link
        // targets and no encryption flags. run() is called directly, because extract() would list
        // the archive and fill them in; that leaves setting the log hook to this test.
        const auto result = ZipExtraction::run(
            {in(c.archive), dest(), Archives::zipEntries(c.names, std::nullopt), ExtractPolicy::keepBoth, {}},
            hooks);
        EXPECT_EQ(summary(result.reports), c.reports);
        EXPECT_EQ(tree(dest()), c.lands);
    }
}

TEST_F(ZipExtractionTest, AnEncryptedItemIsRefusedBeforeUnpacking) {
    writeFile(path("src/secret.txt"), "secret");
    writeFile(path("src/plain.txt"), "plain");
    zipProgram({"-q", in("mixed.zip"), "plain.txt"}, path("src"));
    zipProgram({"-q", "-P", "pw", in("mixed.zip"), "secret.txt"}, path("src"));
    const auto listing = ZipTool::listEntries(in("mixed.zip"), [](const std::string&) {});
    ASSERT_EQ(listing.entries.size(), 2u);
    EXPECT_FALSE(listing.entries[0].encrypted);
    EXPECT_TRUE(listing.entries[1].encrypted);
    const auto reports = extract(in("mixed.zip"), ExtractPolicy::keepBoth);
    // The refused item comes first although it is second in the archive, the sign that it was
    // settled from the listing.
    EXPECT_EQ(summary(reports),
              (std::vector<std::string>{"failed secret.txt err=" + encrypted, "completed plain.txt"}));
    EXPECT_TRUE(logged("archiveExtract execute: encrypted, not extracted [\"secret.txt\"]"));
}

// Names unzip writes otherwise than it lists them: without their control characters, or without a
// version number. They land under the written name, and the notice says so.
TEST_F(ZipExtractionTest, ItemsUnzipRenamesLandUnderTheNameItWroteAndTheNoticeSaysSo) {
    // unzip lists the line feed as "^J" but leaves it out of the file name it writes, so the item
    // has to be looked up under a name that differs from the listed one.
    StoredZipWriter().add("new\nline.txt", "nl").write(in("one.zip"));
    auto result = extractWithNote(in("one.zip"), ExtractPolicy::keepBoth);
    EXPECT_EQ(summary(result.reports), (std::vector<std::string>{"completed newline.txt"}));
    EXPECT_EQ(readFile(dest() + "/newline.txt"), "nl");
    EXPECT_EQ(result.note, "\"new^Jline.txt\" was extracted as \"newline.txt\"");
    EXPECT_TRUE(logged("archiveExtract execute: extracted under the names unzip gave them "
                       "[\"new^Jline.txt \u2192 newline.txt\"]"));

    std::filesystem::remove_all(dest());
    std::filesystem::create_directories(dest());
    // Two kinds of renaming: the tab is dropped from a folder's name, and ";1" is cut off as a
    // version number. plain keeps its name and is not counted. With two renamed items the note
    // gives a count in place of the names.
    StoredZipWriter().add("tab\tbed/x", "t").add("ver.txt;1", "v").add("plain", "p").write(in("two.zip"));
    result = extractWithNote(in("two.zip"), ExtractPolicy::keepBoth);
    EXPECT_EQ(summary(result.reports),
              (std::vector<std::string>{"completed tabbed", "completed ver.txt", "completed plain"}));
    EXPECT_EQ(result.note, "2 items were extracted under other names than the archive lists");

    std::filesystem::remove_all(dest());
    std::filesystem::create_directories(dest());
    StoredZipWriter().add("plain", "p").write(in("plain.zip"));
    EXPECT_EQ(extractWithNote(in("plain.zip"), ExtractPolicy::keepBoth).note, std::nullopt);

    // unzip fails on a damaged neighbour: the renamed item is still judged whole by its written name.
    std::filesystem::remove_all(dest());
    std::filesystem::create_directories(dest());
    const std::string good(1000, 'g');
    std::string damaged =
        StoredZipWriter().add("new\nline.txt", good).add("bad.txt", std::string(1000, 'b')).bytes();
    // The flipped bits break bad.txt's checksum, so unzip ends with an error for the archive as a
    // whole. The good item must then be found by its written name, or it would count as missing
    // and be reported as notExtracted.
    damaged[30 + 13 + good.size() + 30 + 7 + 100] ^= 0x55; // inside bad.txt's stored data
    writeFile(in("damaged.zip"), damaged);
    result = extractWithNote(in("damaged.zip"), ExtractPolicy::keepBoth);
    EXPECT_EQ(summary(result.reports),
              (std::vector<std::string>{"completed newline.txt", "failed bad.txt err=" + notExtracted}));
    EXPECT_EQ(readFile(dest() + "/newline.txt"), good);
}

TEST_F(ZipExtractionTest, AnArchiveThatDoesNotFitIsRefusedBeforeAnythingIsWritten) {
    StoredZipWriter()
        .add("docs/", "", Kind::folder)
        .add("docs/a.bin", std::string(10000, 'a'))
        .write(in("big.zip"));
    // Three blocks for the file, one for its folder.
    const std::uint64_t needed = 4 * 4096;
    struct Case {
        std::uint64_t available;
        std::vector<std::string> reports;
        std::set<std::string> lands;
    };
    // 16383 and 16384 are the two sides of the limit: exactly enough room is accepted. In the
    // first case both figures would round to 16 KB, so the message gives bytes; with 8192 free
    // they differ and it uses KB.
    const Case cases[] = {
        {needed - 1,
         {"failed docs err=Not enough disk space: extracting needs 16384 bytes, only 16383 bytes free"},
         {}},
        {8192, {"failed docs err=Not enough disk space: extracting needs 16 KB, only 8 KB free"}, {}},
        {needed, {"completed docs"}, {"docs", "docs/a.bin"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.available);
        std::filesystem::remove_all(dest());
        std::filesystem::create_directories(dest());
        std::vector<std::string> asked;
        ZipExtraction::Hooks hooks;
        // Takes the place of the query to the real volume. 4096 is the block size by which the
        // need is rounded up, and `asked` shows that the destination is queried once in a run.
        hooks.volumeSpace = [&](const std::string& folder) {
            asked.push_back(folder);
            return std::optional<VolumeSpace>({c.available, 4096});
        };
        EXPECT_EQ(summary(extract(in("big.zip"), ExtractPolicy::keepBoth, {}, hooks)), c.reports);
        EXPECT_EQ(tree(dest()), c.lands);
        EXPECT_EQ(asked, (std::vector<std::string>{dest()}));
    }
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "archiveExtract execute: needs 16384 bytes, 8192 free in " + dest() + "; refused"),
              log.end());
}

// With room to spare on the volume, what the archive lists bounds unzip, not the room: it is stopped
// while writing. A gibibyte of zeros (a mebibyte deflated, listed as 100 bytes) takes unzip far longer
// than the look at what it wrote that stops it.
TEST_F(ZipExtractionTest, AnArchiveThatUnpacksToMoreThanItListsIsStopped) {
    // The directory lists 1 + 100 = 101 bytes, while zeros.bin alone unpacks to 1 << 30.
    StoredZipWriter()
        .add("honest.txt", "h")
        .addUnderstatedZeros("zeros.bin", 1ull << 30, 100)
        .write(in("liar.zip"));
    ZipExtraction::Hooks hooks;
    hooks.volumeSpace = [](const std::string&) { return std::optional<VolumeSpace>({1ull << 40, 4096}); };
    const auto reports = extract(in("liar.zip"), ExtractPolicy::keepBoth, {}, hooks);
    // Every item the preview listed is counted as failed.
    EXPECT_EQ(summary(reports), (std::vector<std::string>{"failed honest.txt err=" + holdsMore,
                                                          "failed zeros.bin err=" + holdsMore}));
    EXPECT_TRUE(tree(dest()).empty());
    // 101 + 1048576 + 512 = 1049189: what the archive lists plus an allowance, so a small excess
    // does not stop a running unzip.
    const std::string limit = std::to_string(101 + (1 << 20) + 2 * 256);
    EXPECT_TRUE(logged("archiveExtract execute: unzip wrote more than " + limit + " bytes; stopped"))
        << ::testing::PrintToString(log);
}

// A little more than it lists is written before any look at unzip's writes could stop it: what it
// wrote in all is weighed once it has ended.
TEST_F(ZipExtractionTest, AnArchiveThatUnpacksToALittleMoreThanItListsIsRefusedOnceUnzipEnds) {
    // 1 + 100000 bytes are unpacked against 101 listed. That is far below the 1049189 at which a
    // running unzip is stopped for the same listed size and number of entries, so the refusal has
    // to come from the sum taken at the end. It covers the archive as a whole: honest.txt fails
    // too, though its own size is right.
    StoredZipWriter()
        .add("honest.txt", "h")
        .addUnderstated("more.bin", std::string(100000, 'm'), 100)
        .write(in("fib.zip"));
    ZipExtraction::Hooks hooks;
    hooks.volumeSpace = [](const std::string&) { return std::optional<VolumeSpace>({1ull << 40, 4096}); };
    const auto reports = extract(in("fib.zip"), ExtractPolicy::keepBoth, {}, hooks);
    EXPECT_EQ(summary(reports), (std::vector<std::string>{"failed honest.txt err=" + holdsMore,
                                                          "failed more.bin err=" + holdsMore}));
    EXPECT_TRUE(tree(dest()).empty());
    EXPECT_TRUE(logged("archiveExtract execute: unpacked 100001 bytes, the archive lists 101; refused"))
        << ::testing::PrintToString(log);
}

TEST_F(ZipExtractionTest, AWriteThatFailsForSpaceSaysSo) {
    // A real file system of 256 KiB. Either file takes 150 KiB, so the first fits and the pair, at
    // 300 KiB, does not.
    testing::SmallVolume volume(path("small"), 256 * 1024);
    if (!volume.mounted())
        GTEST_SKIP() << "no right to mount a small file system here";
    StoredZipWriter()
        .add("first.bin", std::string(150 * 1024, '1'))
        .add("second.bin", std::string(150 * 1024, '2'))
        .write(in("two.zip"));
    const auto listing = ZipTool::listEntries(in("two.zip"), [](const std::string&) {});
    ZipExtraction::Hooks hooks;
    hooks.log = [&](const std::string& line) { log.push_back(line); };
    // A volume that claims room it does not have: the write itself has to fail.
    hooks.volumeSpace = [](const std::string&) { return std::optional<VolumeSpace>({1ull << 40, 4096}); };
    // Called directly because extract() would unpack into dest(), which is not on the small
    // volume.
    const auto reports =
        ZipExtraction::run({in("two.zip"), volume.path(), listing.entries, ExtractPolicy::keepBoth, {}},
                           hooks)
            .reports;
    EXPECT_EQ(summary(reports),
              (std::vector<std::string>{"completed first.bin",
                                        "failed second.bin err=Not enough disk space to extract this item"}));
    // Neither a cut-off second.bin nor a working folder may stay behind on the volume.
    EXPECT_EQ(listFolder(volume.path()), (std::vector<std::string>{"first.bin"}));
    EXPECT_EQ(readFile(volume.path() + "/first.bin"), std::string(150 * 1024, '1'));
}

TEST_F(ZipExtractionTest, AnUnreadableListingIsLoggedWithUnzipsOwnWords) {
    std::string cut = StoredZipWriter().add("a", std::string(100, 'a')).bytes();
    writeFile(in("cut.zip"), cut.substr(0, cut.size() - 30));
    std::vector<std::string> listingLog;
    ZipTool::listEntries(in("cut.zip"), [&](const std::string& line) { listingLog.push_back(line); });
    ASSERT_EQ(listingLog.size(), 1u);
    EXPECT_TRUE(listingLog[0].starts_with(
        "archiveExtract: unzip -Z1 exit=9 err=End-of-central-directory signature not found."))
        << listingLog[0];
    // unzip's message runs over several lines; the log takes it as one.
    EXPECT_EQ(listingLog[0].find('\n'), std::string::npos);
}

// Archives other programs make, each extracted as unzip extracts it: what lands in the destination is
// what "unzip -d" writes, and the notice counts every item the preview listed.
TEST_F(ZipExtractionTest, ArchivesFromOtherProgramsExtractAsUnzipExtractsThem) {
    // An old Windows tool: backslash separators from an MS-DOS host (unzip warns, exit 1). From
    // another host a backslash is part of the name.
    python(R"(
with zipfile.ZipFile(out, "w") as z:
    for name, data in (("arc\\test", "hello"), ("arc\\sub\\deep.txt", "deep")):
        info = zipfile.ZipInfo(name); info.create_system = 0; z.writestr(info, data)
    info = zipfile.ZipInfo("un\\ix.txt"); info.create_system = 3; z.writestr(info, "u")
)",
           in("backslash.zip"));
    // A self-extractor's program in front of the archive (unzip warns, exit 1).
    python(R"(
import io
buffer = io.BytesIO()
with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("a/b.txt", "b" * 500); z.writestr("c.txt", "c")
open(out, "wb").write(b"MZ" + bytes(range(256)) * 20 + buffer.getvalue())
)",
           in("sfx.zip"));
    // Unicode Path fields, two with a checksum that does not match the stored name (unzip takes
    // the stored one) and one that matches, beside a plain UTF-8 name; with data in front, so
    // that unzip ends with a warning.
    python(R"(
import io
def unicode_path(name, stored, good):
    data = struct.pack("<BI", 1, zlib.crc32(stored) ^ (0 if good else 0x1234)) + name.encode()
    return struct.pack("<HH", 0x7075, len(data)) + data
buffer = io.BytesIO()
with zipfile.ZipFile(buffer, "w") as z:
    for name, stored, good in (("\u00fc1.txt", b"x1.txt", False), ("\u00fc2.txt", b"x2.txt", False),
                               ("g\u00f6\u00f6d.txt", b"good.txt", True)):
        info = zipfile.ZipInfo(stored.decode()); info.extra = unicode_path(name, stored, good)
        z.writestr(info, name)
    z.writestr("plain\u00e9.txt", "p")
open(out, "wb").write(b"#!/bin/sh\nexit 0\n" + buffer.getvalue())
)",
           in("unicode.zip"));

    struct Case {
        std::string archive;
        std::vector<std::string> listing;
        std::vector<std::string> reports;
        std::string notice;
    };
    // In backslash.zip, create_system 0 marks an MS-DOS host, so the backslashes split "arc" from
    // what is below it; 3 marks Unix, and "un\ix.txt" stays one name. In unicode.zip the field
    // whose checksum matches replaces the stored "good.txt", while x1.txt and x2.txt keep their
    // stored names.
    const Case cases[] = {
        {"backslash.zip",
         {"arc/test", "arc/sub/deep.txt", "un\\ix.txt"},
         {"completed arc", "completed un\\ix.txt"},
         "2 completed"},
        {"sfx.zip", {"a/b.txt", "c.txt"}, {"completed a", "completed c.txt"}, "2 completed"},
        {"unicode.zip",
         {"x1.txt", "x2.txt", "g\u00f6\u00f6d.txt", "plain\u00e9.txt"},
         {"completed x1.txt", "completed x2.txt", "completed g\u00f6\u00f6d.txt",
          "completed plain\u00e9.txt"},
         "4 completed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        resetDestination();
        const auto listing = ZipTool::listEntries(in(c.archive), [](const std::string&) {});
        ASSERT_EQ(listing.kind, ZipListResult::Kind::entries) << listing.message;
        EXPECT_EQ(names(listing.entries), c.listing);
        const auto reports = extract(in(c.archive), ExtractPolicy::keepBoth);
        EXPECT_EQ(summary(reports), c.reports);
        EXPECT_EQ(FileOpResultSummary("extract", reports).detail, c.notice);
        // unzip unpacks the same archive into a folder of its own, and names and contents must
        // agree in full. That catches a lost or altered file that the reports would not show.
        EXPECT_EQ(contents(dest()), unzipWrites(in(c.archive)));
    }
}

// Entries compressed in a way this system's unzip cannot undo are refused in the preview with the
// method named; everything else extracts as unzip extracts it.
TEST_F(ZipExtractionTest, EntriesUnzipCannotUndoAreRefusedWithTheirMethodAndTheRestExtracts) {
    // Python's own LZMA and BZip2, and methods it cannot write (XZ, Zstandard, PPMd, an unknown
    // one) set in the headers of stored data.
    python(R"(
import io
buffer = io.BytesIO()
with zipfile.ZipFile(buffer, "w") as z:
    z.writestr(zipfile.ZipInfo("plain/"), "")
    z.writestr("plain/a.txt", "a" * 300, zipfile.ZIP_DEFLATED)
    z.writestr("lzma.txt", "l" * 300, zipfile.ZIP_LZMA)
    z.writestr("bzip2.txt", "z" * 300, zipfile.ZIP_BZIP2)
    z.writestr("mixed/ok.txt", "ok")
    z.writestr("mixed/inner.bin", "i" * 10, zipfile.ZIP_LZMA)
    for name in ("xz.bin", "zstd.bin", "ppmd.bin", "odd.bin"):
        z.writestr(name, "raw")
data = bytearray(buffer.getvalue())
for name, method in ((b"xz.bin", 95), (b"zstd.bin", 93), (b"ppmd.bin", 98), (b"odd.bin", 77)):
    for signature, offset in ((b"PK\x03\x04", 30), (b"PK\x01\x02", 46)):
        at = 0
        while True:
            at = data.find(signature, at)
            if at < 0: break
            length = struct.unpack_from("<H", data, at + (26 if offset == 30 else 28))[0]
            if data[at + offset:at + offset + length] == name:
                struct.pack_into("<H", data, at + (8 if offset == 30 else 10), method)
            at += 4
open(out, "wb").write(bytes(data))
)",
           in("methods.zip"));
    const auto listing = ZipTool::listEntries(in("methods.zip"), [](const std::string&) {});
    ASSERT_EQ(listing.kind, ZipListResult::Kind::entries) << listing.message;
    // Plans the preview without writing. The function given last tells whether a destination
    // exists; answering false keeps collisions out of the rows.
    const auto plan =
        Archives::extractPlan(in("methods.zip"), dest(), listing.entries, ExtractPolicy::keepBoth,
                              [](const std::string&) { return false; });
    std::vector<std::string> preview;
    for (const auto& row : plan.rows) {
        preview.push_back(row.entryName + ": " +
                          (row.refusal ? Archives::displayText(*row.refusal, row.refusedMethod) : "writes"));
    }
    auto refused = [](const std::string& name, const std::string& method) {
        return name + ": Compressed with " + method + ", which this system's unzip can't extract";
    };
    // Ten entries make eight rows, one for each top-level item. The LZMA entry in "mixed" refuses
    // the folder as a whole, ok.txt included. The method without a name is shown by its number,
    // 77.
    EXPECT_EQ(preview,
              (std::vector<std::string>{"plain: writes", refused("lzma.txt", "LZMA"), "bzip2.txt: writes",
                                        refused("mixed", "LZMA"), refused("xz.bin", "XZ"),
                                        refused("zstd.bin", "Zstandard"), refused("ppmd.bin", "PPMd"),
                                        refused("odd.bin", "method 77")}));

    const auto reports = extract(in("methods.zip"), ExtractPolicy::keepBoth);
    // The notice leads with the first failure's reason and then counts: plain and bzip2.txt
    // completed, the six refused rows failed.
    EXPECT_EQ(FileOpResultSummary("extract", reports).detail,
              "Compressed with LZMA, which this system's unzip can't extract - 2 completed | 6 failed");
    EXPECT_EQ(tree(dest()), (std::set<std::string>{"plain", "plain/a.txt", "bzip2.txt"}));
    EXPECT_TRUE(logged("archiveExtract execute: compressed in a way unzip cannot undo, not extracted "
                       "[\"lzma.txt (LZMA)\", \"mixed (LZMA)\", \"xz.bin (XZ)\", \"zstd.bin (Zstandard)\", "
                       "\"ppmd.bin (PPMd)\", \"odd.bin (method 77)\"]"))
        << ::testing::PrintToString(log);
    // unzip writes the same, and the part of "mixed" it could undo, which is refused whole here.
    auto byUnzip = unzipWrites(in("methods.zip"));
    // erase returns how many items it removed, so these checks also prove that unzip wrote the
    // folder and ok.txt.
    EXPECT_EQ(byUnzip.erase("mixed"), 1u);
    EXPECT_EQ(byUnzip.erase("mixed/ok.txt"), 1u);
    EXPECT_EQ(contents(dest()), byUnzip);
}

TEST_F(ZipExtractionTest, A7ZipArchiveOfFoldersExtractsWhatUnzipCanUndo) {
    if (!exists("/usr/bin/7z"))
        GTEST_SKIP() << "7z (p7zip-full) is not installed";
    for (const char* folder : {"src/one/sub", "src/two", "src/three", "src/empty"})
        std::filesystem::create_directories(path(folder));
    writeFile(path("src/one/a.txt"), "a");
    writeFile(path("src/two/b.txt"), "b");
    writeFile(path("src/big.txt"), std::string(5000, 'x'));
    // 7z is pointed at "." from inside src, so the items lie at the top of the archive without a
    // src folder.
    const auto made = veltrip::testing::runProcess(
        {"/bin/sh", "-c", "cd \"$0\" && exec /usr/bin/7z a -tzip -mm=LZMA \"$1\" . >/dev/null", path("src"),
         in("7z.zip")});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const auto reports = extract(in("7z.zip"), ExtractPolicy::keepBoth);
    // Sorted because the test does not rely on the order in which 7z stores the items.
    std::vector<std::string> sorted = summary(reports);
    std::sort(sorted.begin(), sorted.end());
    // LZMA is asked for throughout, yet the one-byte files in "one" and "two" are expected to
    // extract; big.txt with its 5000 bytes is the one refused for the method.
    EXPECT_EQ(sorted,
              (std::vector<std::string>{
                  "completed empty", "completed one", "completed three", "completed two",
                  "failed big.txt err=Compressed with LZMA, which this system's unzip can't extract"}));
    EXPECT_EQ(contents(dest()), unzipWrites(in("7z.zip")));
}

TEST_F(ZipExtractionTest, ANameLongerThanTheVolumeTakesIsRefusedInThePreview) {
    // 304 bytes, past the 255 that common Linux file systems take for one name.
    const std::string longName = std::string(300, 'a') + ".txt";
    StoredZipWriter()
        .add("deep/", "", Kind::folder)
        .add("deep/" + longName, "l")
        .add("ok.txt", "o")
        .write(in("long.zip"));
    const auto listing = ZipTool::listEntries(in("long.zip"), [](const std::string&) {});
    const auto plan = Archives::extractPlan(in("long.zip"), dest(), listing.entries, ExtractPolicy::keepBoth,
                                            [](const std::string&) { return false; });
    // The long name lies inside "deep", and the row for the whole folder carries the refusal.
    // writeCount leaves refused rows out, which makes it 1 of 2.
    ASSERT_EQ(plan.rows.size(), 2u);
    EXPECT_EQ(plan.rows[0].refusal, Archives::Refusal::nameTooLong);
    EXPECT_EQ(Archives::displayText(Archives::Refusal::nameTooLong), "Name too long");
    EXPECT_EQ(plan.writeCount(), 1);
    const auto reports = extract(in("long.zip"), ExtractPolicy::keepBoth);
    EXPECT_EQ(summary(reports),
              (std::vector<std::string>{"failed deep err=Name too long", "completed ok.txt"}));
    EXPECT_EQ(tree(dest()), (std::set<std::string>{"ok.txt"}));
    EXPECT_TRUE(logged("archiveExtract execute: names too long, not extracted [\"deep\"]"));
}

// zip keeps names byte for byte; unzip writes them without the bytes it leaves out of names, at any
// depth, and the notice and the log say so.
TEST_F(ZipExtractionTest, ItemsRenamedInsideFoldersAreReported) {
    // Byte 0xff is not valid in UTF-8, and the line feed is a control character; unzip leaves both
    // out. fine.txt is the one that keeps its name.
    writeFile(path("src/folder/bad\xff.txt"), "bad");
    writeFile(path("src/folder/new\nline.txt"), "nl");
    writeFile(path("src/folder/fine.txt"), "fine");
    zipProgram({"-q", "-r", in("renamed.zip"), "folder"}, path("src"));
    const auto result = extractWithNote(in("renamed.zip"), ExtractPolicy::keepBoth);
    EXPECT_EQ(summary(result.reports), (std::vector<std::string>{"completed folder"}));
    EXPECT_EQ(tree(dest()),
              (std::set<std::string>{"folder", "folder/bad.txt", "folder/newline.txt", "folder/fine.txt"}));
    EXPECT_EQ(contents(dest()), unzipWrites(in("renamed.zip")));
    // The note counts the renamed entries inside the folder, not the reports: there is one report
    // for two renamed files.
    EXPECT_EQ(result.note, "2 items were extracted under other names than the archive lists");
    // zip -r takes files in the order the folder gives them, so the order of the pairs in the line
    // is open. The line is found by its start, and each pair is looked for in it.
    const auto line = std::find_if(log.begin(), log.end(), [](const std::string& each) {
        return each.starts_with("archiveExtract execute: extracted under the names unzip gave them ");
    });
    ASSERT_NE(line, log.end());
    EXPECT_NE(line->find("folder/new^Jline.txt \u2192 folder/newline.txt"), std::string::npos) << *line;
    EXPECT_NE(line->find("folder/bad\\x{ff}.txt \u2192 folder/bad.txt"), std::string::npos) << *line;
}

TEST_F(ZipExtractionPolicyTest, TheNoticeCountsTheSkippedConflicts) {
    StoredZipWriter()
        .add("Photos/", "", Kind::folder)
        .add("Photos/new.jpg", "new")
        .add("notes.txt", "n")
        .add("fresh.txt", "f")
        .write(in("three.zip"));
    // Photos is there from SetUp; this adds a second conflict and leaves fresh.txt as the one item
    // without an existing namesake.
    writeFile(dest() + "/notes.txt", "old notes");
    const auto reports = extract(in("three.zip"), ExtractPolicy::skip);
    EXPECT_EQ(summary(reports), (std::vector<std::string>{"skippedByUser Photos", "skippedByUser notes.txt",
                                                          "completed fresh.txt"}));
    EXPECT_EQ(FileOpResultSummary("extract", reports).detail, "1 completed | 2 skipped");
    EXPECT_EQ(readFile(dest() + "/notes.txt"), "old notes");
}

// An archive whose list of contents is itself encrypted cannot be listed; the window says why.
TEST_F(ZipExtractionTest, AnEncryptedDirectorySaysSo) {
    // The end record is readable and counts one entry, while the directory is 80 random bytes that
    // can't be read as entries. They differ from run to run, so the checks must not depend on
    // their values.
    python(R"(
import os
name = b"secret.txt"
local = struct.pack("<IHHHHHIIIHH", 0x04034b50, 62, 0x2041, 8, 0, 0, 0, 0, 0, len(name), 0) + name + os.urandom(40)
extra = struct.pack("<II", 0x08064b50, 20) + os.urandom(20)
directory = os.urandom(80)
end = struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, 1, 1, len(directory), len(local), 0)
open(out, "wb").write(local + extra + directory + end)
)",
           in("sealed.zip"));
    std::vector<std::string> lines;
    const auto listing =
        ZipTool::listEntries(in("sealed.zip"), [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(listing.kind, ZipListResult::Kind::failed);
    // A message of its own, apart from the plain "Couldn't read this archive." that a cut archive
    // gets, because here the reason can be told.
    EXPECT_EQ(listing.message, "Couldn't read this archive: its list of contents is encrypted.");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("archiveExtract: unzip -Z1 exit=")) << lines[0];
}

} // namespace
} // namespace veltrip
