/*
 * Runs batches of copy, move, trash and delete on real files through FileOps::real(). A batch test
 * lays out files and links in a temporary folder, calls run, trash or deleteItems, then compares
 * the returned reports with what the disk holds. Name conflicts are answered by the callback from
 * answerAll, and the never callback keeps a batch from being cancelled. The last test stands
 * apart: it needs no files and checks isDeletionProtected against a table of paths.
 */
#include "VeltripCore/FileOps/FileOpExecutor.h"

#include "Fakes/FileOpPrinting.h"
#include "OtherVolumeFolder.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace veltrip {
namespace {

using namespace FileOpExecutor;
using Outcome = FileOpReport::Outcome;
using Resolutions = std::map<std::string, ConflictResolution>;
using testing::OtherVolumeFolder;

// Passed to each batch call as its cancel check, so a batch ends only when its items are done or
// refused.
const ShouldCancel never = [] { return false; };

// Builds a conflict callback that gives every undecided source the same resolution. The asked
// counter goes up once per call, not once per source: a single call with three sources adds 1. The
// lambda keeps the bare pointer, so the int must outlive the callback.
ResolveConflicts answerAll(ConflictResolution resolution, int* asked = nullptr) {
    return [resolution, asked](const std::vector<std::string>& undecided) {
        if (asked)
            ++*asked;
        // The keys are the source strings exactly as they were handed in. An empty list gives an
        // empty map, still wrapped in an optional that holds a value.
        Resolutions out;
        for (const auto& source : undecided)
            out[source] = resolution;
        return std::optional(out);
    };
}

class FileOpsReal : public testing::TempHome {
protected:
    // The trash checks hold only while the trash code takes path("home") as the user's home. Below
    // this folder, files/ holds the trashed items and info/ one .trashinfo record for each.
    std::string homeTrash() const { return path("home/.local/share/Trash"); }
    void makeFolder(const std::string& relative) { std::filesystem::create_directories(path(relative)); }
};

// A rename cannot cross file systems, so the move has to copy the bytes and then remove the
// source. The checks cover both halves, and the progress totals.
TEST_F(FileOpsReal, MovesABatchAcrossFileSystemsWithProgress) {
    OtherVolumeFolder other;
    // On one volume a plain rename would do, and the test would pass without touching the copying
    // path, so it is skipped there.
    if (!other.isOnAnotherVolumeThan(root()))
        GTEST_SKIP() << "no second file system";
    // The sizes are chosen to be told apart in the byte total: 3000 + 2000 + 2 = 5002.
    writeFile(path("src/Album/one.jpg"), std::string(3000, '1'));
    writeFile(path("src/Album/two.jpg"), std::string(2000, '2'));
    writeFile(path("src/readme.txt"), "hi");
    std::vector<Progress> reported;
    auto reports = run(FileOpKind::move, {path("src/Album"), path("src/readme.txt")}, other.path(),
                       answerAll(ConflictResolution::keepBoth), FileOps::real(), never,
                       [&](const Progress& progress) { reported.push_back(progress); });
    // One report per source, in the order given. Neither name is taken in the destination, so
    // keepBoth adds no number.
    EXPECT_EQ(reports,
              (std::vector<FileOpReport>{
                  {path("src/Album"), other.path() + "/Album", Outcome::completed, std::nullopt},
                  {path("src/readme.txt"), other.path() + "/readme.txt", Outcome::completed, std::nullopt}}));
    EXPECT_EQ(readFile(other.path() + "/Album/one.jpg"), std::string(3000, '1'));
    EXPECT_EQ(readFile(other.path() + "/readme.txt"), "hi");
    // Both sources are gone, while their parent folder stays.
    EXPECT_TRUE(listFolder(path("src")).empty());
    // Calling back() on an empty vector is undefined, so the test must stop here if nothing was
    // reported.
    ASSERT_FALSE(reported.empty());
    // Items are counted by source, not by file: the album and the text file make 2, although three
    // files were moved. The bytes do include the files inside the album.
    EXPECT_EQ(reported.back(),
              (Progress{Progress::Phase::finished, 2, 2, 5002, 5002, std::nullopt, std::nullopt}));
}

// Replacing must not destroy the old content: the new file takes the name, and the old one can
// still be read from the trash. The source stays, as this is a copy.
TEST_F(FileOpsReal, ReplaceSendsTheExistingItemToTheTrash) {
    writeFile(path("src/a.txt"), "new");
    writeFile(path("dst/a.txt"), "old");
    auto reports = run(FileOpKind::copy, {path("src/a.txt")}, path("dst"),
                       answerAll(ConflictResolution::replace), FileOps::real(), never, {});
    EXPECT_EQ(reports.front(),
              (FileOpReport{path("src/a.txt"), path("dst/a.txt"), Outcome::completed, std::nullopt}));
    EXPECT_EQ(readFile(path("dst/a.txt")), "new");
    EXPECT_EQ(readFile(path("src/a.txt")), "new");
    EXPECT_EQ(readFile(homeTrash() + "/files/a.txt"), "old");
}

// Both sources are called a.txt, and the second is the very item that already holds that name in
// the destination. Numbers are handed out across the batch: the first copy takes "a 2.txt", so the
// second has to go on to "a 3.txt".
TEST_F(FileOpsReal, KeepBothCopiesBesideTheExistingItem) {
    writeFile(path("dst/a.txt"), "old");
    writeFile(path("src/a.txt"), "new");
    auto reports = run(FileOpKind::copy, {path("src/a.txt"), path("dst/a.txt")}, path("dst"),
                       answerAll(ConflictResolution::keepBoth), FileOps::real(), never, {});
    EXPECT_EQ(reports[0].destination, path("dst/a 2.txt"));
    EXPECT_EQ(reports[1].destination, path("dst/a 3.txt"));
    // The contents show which source landed where: "new" came from src, and "old" is the duplicate
    // of the item already in dst.
    EXPECT_EQ(readFile(path("dst/a 2.txt")), "new");
    EXPECT_EQ(readFile(path("dst/a 3.txt")), "old");
    // A space sorts before a full stop in byte order, so the numbered names come first.
    EXPECT_EQ(listFolder(path("dst")), (std::vector<std::string>{"a 2.txt", "a 3.txt", "a.txt"}));
}

// A name of the full 255 bytes has no room for " 2": the numbered name is cut to the volume's limit
// and keeps its extension, so every copy of a batch lands.
TEST_F(FileOpsReal, KeepBothOfANameAtTheVolumesLimitShortensIt) {
    // 251 bytes and the 4 of the extension make 255.
    const std::string name = std::string(251, 'n') + ".txt";
    std::vector<std::string> sources;
    // Ten copies are numbered 2 to 11, which takes the number from one digit to two and so changes
    // how much of the name must be cut. Each source has its own folder because all share one name,
    // and its content is its index.
    for (int i = 0; i < 10; ++i) {
        const std::string source = path("src" + std::to_string(i) + "/" + name);
        writeFile(source, std::to_string(i));
        sources.push_back(source);
    }
    writeFile(path("dst/" + name), "old");
    auto reports = run(FileOpKind::copy, sources, path("dst"), answerAll(ConflictResolution::keepBoth),
                       FileOps::real(), never, {});
    // The loop below indexes reports, so a wrong count has to end the test here.
    ASSERT_EQ(reports.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const auto& report = reports[std::size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(report.outcome, Outcome::completed) << report.error.value_or("");
        // The tail " 2.txt" takes 6 bytes and leaves 249 for the name. From i = 8 the tail is "
        // 10.txt" with 7 bytes, which leaves 248. Either way the whole is 255 bytes.
        const std::string expected =
            std::string(255 - (i < 8 ? 6 : 7), 'n') + " " + std::to_string(i + 2) + ".txt";
        EXPECT_EQ(report.destination, path("dst/" + expected));
        // Reading the index back shows that no later copy overwrote an earlier one.
        EXPECT_EQ(readFile(path("dst/" + expected)), std::to_string(i));
    }
}

// The destination text, shortcut/inner, does not start with the source path, so comparing strings
// would let it through. Only with the link resolved does it lie inside work/Project, where a copy
// would descend into itself.
TEST_F(FileOpsReal, ADestinationReachedThroughALinkIntoTheSourceIsRefused) {
    makeFolder("work/Project/inner");
    ASSERT_EQ(::symlink(path("work/Project").c_str(), path("shortcut").c_str()), 0);
    // The same folder serves both rounds, so a refused copy must leave it as it was for the move.
    for (auto kind : {FileOpKind::copy, FileOpKind::move}) {
        auto reports = run(kind, {path("work/Project")}, path("shortcut/inner"),
                           answerAll(ConflictResolution::keepBoth), FileOps::real(), never, {});
        EXPECT_EQ(reports.front().outcome, Outcome::rejectedIntoSelf);
    }
    // Refused before anything was written: not even a partial copy lies in the inner folder.
    EXPECT_EQ(listFolder(path("work/Project/inner")), std::vector<std::string>{});
}

// Neither link has a target, so an existence check that follows links would call the source
// missing and the destination name free. Both links must be seen as items themselves.
TEST_F(FileOpsReal, DanglingLinksAreItemsAndConflicts) {
    makeFolder("dst");
    ASSERT_EQ(::symlink("/nowhere", path("src-link").c_str()), 0);
    ASSERT_EQ(::symlink("/elsewhere", path("dst/src-link").c_str()), 0);
    int asked = 0;
    auto reports = run(FileOpKind::move, {path("src-link")}, path("dst"),
                       answerAll(ConflictResolution::keepBoth, &asked), FileOps::real(), never, {});
    // The dangling link in dst counts as a conflict, and one question covers it.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(reports.front(),
              (FileOpReport{path("src-link"), path("dst/src-link 2"), Outcome::completed, std::nullopt}));
    // Reads the link's own text without following it: the link moved with its target unchanged,
    // and the one already in dst was left alone.
    EXPECT_EQ(std::filesystem::read_symlink(path("dst/src-link 2")), "/nowhere");
    EXPECT_EQ(std::filesystem::read_symlink(path("dst/src-link")), "/elsewhere");
}

// The missing item stands between two good ones to show that it gets its own report and does not
// stop the batch.
TEST_F(FileOpsReal, TrashAndDeleteBatches) {
    writeFile(path("t/one.txt"), "1");
    writeFile(path("t/Folder/two.txt"), "22");
    ASSERT_EQ(::symlink("/nowhere", path("t/dangling").c_str()), 0);
    TrashedPaths where;
    auto trashed =
        trash({path("t/one.txt"), path("t/missing"), path("t/dangling")}, FileOps::real(), never, {}, &where);
    // The destination stays empty even for trashed items; the place in the trash is handed back
    // only through the map.
    EXPECT_EQ(trashed, (std::vector<FileOpReport>{
                           {path("t/one.txt"), std::nullopt, Outcome::completed, std::nullopt},
                           {path("t/missing"), std::nullopt, Outcome::missingSource, std::nullopt},
                           {path("t/dangling"), std::nullopt, Outcome::completed, std::nullopt}}));
    // The missing source leaves no record behind.
    EXPECT_EQ(listFolder(homeTrash() + "/info"),
              (std::vector<std::string>{"dangling.trashinfo", "one.txt.trashinfo"}));
    // Where each went, for the history's Undo.
    EXPECT_EQ(where, (TrashedPaths{{path("t/one.txt"), homeTrash() + "/files/one.txt"},
                                   {path("t/dangling"), homeTrash() + "/files/dangling"}}));

    std::vector<Progress> reported;
    // The folder is not empty, so deleting it has to take its contents along.
    auto deleted = deleteItems({path("t/Folder")}, FileOps::real(), never,
                               [&](const Progress& progress) { reported.push_back(progress); });
    EXPECT_EQ(deleted.front().outcome, Outcome::completed);
    // Holds only together with the trash batch above, which already took the file and the link out
    // of t.
    EXPECT_TRUE(listFolder(path("t")).empty());
    // The total is known from the first report on: the 2 bytes of two.txt.
    EXPECT_EQ(reported.front().totalBytes, 2);
}

// Protection covers the item itself, not what lies deeper: /etc is protected, /usr/lib/x is not.
TEST(FileOpExecutorProtection, RefusesSystemFoldersHomesAndVolumes) {
    struct Case {
        // The home folder is passed in, so a row can test any home, even an empty one.
        std::string path, home;
        bool isProtected;
    };
    // Paths of a single component are protected here, known system folder or not: see /library.
    // One level more is protected below /Users, /home, /Volumes, /media and /mnt, and below
    // /run/media two levels are. The given home is protected wherever it lies, as in
    // /Volumes/Data/home. A trailing slash makes no difference, and dots are resolved first, so
    // /home/alice/../bob is judged as /home/bob.
    const Case cases[] = {
        {"", "/home/alice", true},
        {"/", "/home/alice", true},
        {"/System", "/home/alice", true},
        {"/System/", "/home/alice", true},
        {"/tmp", "/home/alice", true},
        {"/Users", "/home/alice", true},
        {"/Users/alice", "/home/alice", true},
        {"/Volumes/Backup", "/home/alice", true},
        {"/Volumes/Data/home", "/Volumes/Data/home", true},
        {"/Volumes/Data/home/", "/Volumes/Data/home", true},
        {"/System/Library", "/home/alice", false},
        {"/Users/alice/Desktop", "/Users/bob", false},
        {"/Volumes/Backup/old", "/home/alice", false},
        {"/Applications/Calculator.app", "/home/alice", false},
        // The same on Linux.
        {"/etc", "/home/alice", true},
        {"/usr/", "/home/alice", true},
        {"/lib", "/home/alice", true},
        {"/lib64", "/home/alice", true},
        {"/libx32", "/home/alice", true},
        {"/boot", "/home/alice", true},
        {"/proc", "/home/alice", true},
        {"/sys", "/home/alice", true},
        {"/run", "/home/alice", true},
        {"/root", "/home/alice", true},
        {"/srv", "/home/alice", true},
        {"/home", "/home/alice", true},
        {"/home/alice", "/home/alice", true},
        {"/home/bob", "/home/alice", true},
        {"/media/alice", "/home/alice", true},
        {"/media/alice/USB", "/home/alice", false},
        {"/mnt/backup", "/home/alice", true},
        {"/run/media/alice", "/home/alice", true},
        {"/run/media/alice/USB", "/home/alice", true},
        {"/run/media/alice/USB/photos", "/home/alice", false},
        {"/home/alice/Documents", "/home/alice", false},
        {"/home/alice/../bob", "/home/alice", true},
        {"/usr/lib/x", "/home/alice", false},
        {"/library", "/home/alice", true},
        {"/opt/app", "/home/alice", false},
        {"/srv/www", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isDeletionProtected(c.path, c.home), c.isProtected) << c.path << " home " << c.home;
}

} // namespace
} // namespace veltrip
