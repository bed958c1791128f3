// Compressing and extracting zip archives through the app's handlers.
#include "AppJobsTest.h"
#include "EventCeiling.h"

#include "StoredZipWriter.h"

#include "Veltrip/Archives/ArchivesFeature.h"
#include "Veltrip/Archives/ExtractWindowController.h"

#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Archives/ZipTool.h"

#include <QPushButton>
#include <QWidget>

#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace veltrip {
namespace {

using testing::StoredZipWriter;

class ArchivesJobs : public testing::AppJobsTest {
protected:
    // Reads the archive back through ZipTool and keeps the order it reports, so comparisons with
    // this result depend on entry order as well as on names.
    std::vector<std::string> listing(const std::string& archive) {
        std::vector<std::string> names;
        for (const auto& entry : ZipTool::listEntries(archive, [](const std::string&) {}).entries)
            names.push_back(entry.name);
        return names;
    }
};

TEST_F(ArchivesJobs, CompressMakesRevealsAndReportsTheArchive) {
    writeFile(path("work/Photos/a.jpg"), "a");
    // Already there before the command, so the test can show that compressing the Photos folder
    // leaves an existing Photos.zip alone.
    writeFile(path("work/Photos.zip"), "older");
    // The target folder does not exist: the first item's folder takes the archive. The outside item
    // cannot go in and is named in the log.
    send(VTCommand::Verb::archiveCompress, {path("work/Photos/"), path("elsewhere/x")}, path("missing"));

    // Names are relative to the work folder, with no "work/" in front, and the folder has an entry
    // of its own that ends in a slash.
    EXPECT_EQ(listing(path("work/Archive.zip")), (std::vector<std::string>{"Photos/", "Photos/a.jpg"}));
    EXPECT_EQ(readFile(path("work/Photos.zip")), "older");
    EXPECT_EQ(listFolder(path("work")), (std::vector<std::string>{"Archive.zip", "Photos", "Photos.zip"}));
    EXPECT_TRUE(logged("archiveCompress: left out 1 item(s) not inside " + path("work") + ": [\"" +
                       path("elsewhere/x") + "\"]"));
    // The count of 2 is of the paths sent and still includes the one reported as left out.
    EXPECT_TRUE(
        logged("archiveCompress: archives: compress 2 item(s) \u2192 Archive.zip dir=" + path("work")));
    EXPECT_TRUE(logged("KW_OP compress completed Archive.zip -> " + path("work/Archive.zip")));
    // The 1/1 counts the archive as a single job item, not the files that went into it.
    EXPECT_TRUE(logged("KW_OP compress DONE 1/1 completed"));
    EXPECT_EQ(workspace_.reveals(), (std::vector<std::vector<std::string>>{{path("work/Archive.zip")}}));
    auto& hud = delegate().jobSteps().resultHUDWindowController();
    EXPECT_TRUE(hud.isVisible());
    // Compressing offers no undo, and the empty history below shows that it leaves no record there
    // either.
    EXPECT_FALSE(hud.undoButtonVisible());
    EXPECT_TRUE(history().empty());
}

TEST_F(ArchivesJobs, CompressInputsThatCannotWorkAreLoggedAndIgnored) {
    writeFile(path("work/file.txt"), "f");
    // Paths that are blank or only spaces count as no path at all, so this stops before a
    // destination is looked for.
    send(VTCommand::Verb::archiveCompress, {" ", ""}, std::nullopt);
    EXPECT_TRUE(logged("archiveCompress: no source paths, ignored"));
    // Without a target, the first item's folder becomes the destination; here that is "gone",
    // which does not exist.
    send(VTCommand::Verb::archiveCompress, {path("gone/x")}, std::nullopt);
    EXPECT_TRUE(logged("archiveCompress: destination " + path("gone") + " is not a directory, ignored"));
    // A folder is not inside itself, so using work as both source and target leaves no items.
    send(VTCommand::Verb::archiveCompress, {path("work")}, path("work"));
    EXPECT_TRUE(logged("archiveCompress: no items inside " + path("work") + ", nothing to compress"));
    // Checked after all three commands: none of them may have left an archive behind.
    EXPECT_EQ(listFolder(path("work")), std::vector<std::string>{"file.txt"});
    EXPECT_TRUE(workspace_.reveals().empty());
}

TEST_F(ArchivesJobs, CancelStopsZipAndLeavesNoArchive) {
    // Enough incompressible data that zip is still at work when Cancel comes.
    std::mt19937_64 random(7);
    // One block is 1 MiB, so 40 files make 40 MiB. The fixed seed above gives the same data on
    // each run.
    std::string block(1 << 20, '\0');
    for (int file = 0; file < 40; ++file) {
        for (auto& byte : block)
            byte = static_cast<char>(random());
        writeFile(path("work/big/" + std::to_string(file) + ".bin"), block);
    }
    // Hands the command over directly and pumps the queue by hand, because the panel has to be
    // caught while the job is still running.
    delegate().process(VTCommand(VTCommand::Verb::archiveCompress, {path("work/big")}, std::nullopt,
                                 std::nullopt, std::nullopt, std::nullopt, std::nullopt, "CMD", Date::now()));
    auto& panel = delegate().jobSteps().transferProgressWindowController();
    // Fatal if the panel does not appear, since the cancel below is meant for a job that is under
    // way.
    ASSERT_TRUE(mainQueue_.pumpUntil([&] { return panel.window().isVisible(); }, testing::eventCeiling));
    EXPECT_EQ(panel.titleText(), "Compress in progress");
    panel.cancel();
    finishJobs();

    // Only the source folder remains, so a partly written big.zip would fail here.
    EXPECT_EQ(listFolder(path("work")), std::vector<std::string>{"big"});
    EXPECT_TRUE(logged("KW_OP compress cancel requested"));
    // A single source gives the archive its name, big.zip, and "-" stands where a finished job
    // logs the archive's path.
    EXPECT_TRUE(logged("KW_OP compress cancelled big.zip -> -"));
    EXPECT_TRUE(workspace_.reveals().empty());
}

// Prepares an archive whose three entries form two top-level items, Photos and notes.txt, and a
// destination where just Photos is already taken. That gives one conflict and one free name to
// start from.
class ArchivesExtractJobs : public ArchivesJobs {
protected:
    void SetUp() override {
        ArchivesJobs::SetUp();
        std::filesystem::create_directories(path("in"));
        StoredZipWriter()
            .add("Photos/", "", StoredZipWriter::Kind::folder)
            .add("Photos/new.jpg", "new")
            .add("notes.txt", "n")
            .write(path("in/photos.zip"));
        writeFile(path("dest/Photos/old.jpg"), "old");
    }

    ExtractWindowController& window() { return delegate().archives().extractWindowController(); }

    // Sends the extract command and waits for the listing to reach the window.
    void open(const std::string& archive, std::optional<std::string> target) {
        delegate().process(VTCommand(VTCommand::Verb::archiveExtract, {archive}, std::move(target),
                                     std::nullopt, std::nullopt, std::nullopt, std::nullopt, "CMD",
                                     Date::now()));
        ASSERT_TRUE(mainQueue_.pumpUntil(
            [&] {
                // An empty line or one starting with "Reading" means the listing is still pending.
                // Other text ends the wait, error messages included, so tests can also open
                // archives that cannot be read.
                const QString status = window().statusLine();
                return !status.isEmpty() && !status.startsWith("Reading");
            },
            testing::eventCeiling));
    }
};

TEST_F(ArchivesExtractJobs, PreviewThenExtractUnderEachPolicy) {
    open(path("in/photos.zip"), path("dest"));
    EXPECT_TRUE(logged("archiveExtract: listing " + path("in/photos.zip") + " \u2192 " + path("dest")));
    EXPECT_TRUE(logged("archiveExtract: listed 3 entry(s)"));
    // Photos/ and Photos/new.jpg count as one item, so three entries give two. The conflicting one
    // is still among those to extract, because the policy at this point keeps both.
    EXPECT_EQ(window().statusLine(), QString("2 items \u00b7 1 conflict \u00b7 2 will extract"));

    window().extract();
    finishJobs();
    // Keep Both renames the incoming top-level folder and leaves its contents' names alone:
    // Photos/new.jpg lands in "Photos 2".
    EXPECT_EQ(readFile(path("dest/Photos 2/new.jpg")), "new");
    EXPECT_EQ(readFile(path("dest/notes.txt")), "n");
    EXPECT_TRUE(logged("archiveExtract execute: " + path("in/photos.zip") + " \u2192 " + path("dest") +
                       " policy=keepBoth entries=3"));
    // Progress counts top-level items, hence 2/2 here although the line before it says entries=3.
    EXPECT_TRUE(logged("KW_OP extract DONE 2/2 completed"));
    EXPECT_EQ(workspace_.reveals().back(),
              (std::vector<std::string>{path("dest/Photos 2"), path("dest/notes.txt")}));
    EXPECT_FALSE(delegate().jobSteps().resultHUDWindowController().undoButtonVisible());
    EXPECT_TRUE(history().empty());

    // Skip: everything exists now, nothing to write.
    open(path("in/photos.zip"), path("dest"));
    window().selectPolicy(Archives::ExtractPolicy::skip);
    EXPECT_FALSE(window().extractButton()->isEnabled());

    // Replace, confirmed in the window: the old folder goes to the Trash.
    window().selectPolicy(Archives::ExtractPolicy::overwrite);
    // The answer must be queued before extract(), which is what raises the confirmation; 0 picks
    // the button that goes ahead.
    alerts_.willAnswer(0);
    window().extract();
    finishJobs();
    EXPECT_EQ(readFile(path("dest/Photos/new.jpg")), "new");
    // The folder is replaced as a whole, not merged: old.jpg is now inside the trashed Photos, and
    // the new Photos holds new.jpg.
    EXPECT_EQ(readFile(trashFiles() + "/Photos/old.jpg"), "old");
    // "Photos 2" from the first round is still there, since replacing touches only the names the
    // archive itself uses.
    EXPECT_EQ(listFolder(path("dest")), (std::vector<std::string>{"Photos", "Photos 2", "notes.txt"}));
}

TEST_F(ArchivesExtractJobs, LateCollisionAsksWithTheExtractVerb) {
    // Removes the folder made in SetUp, so the window plans without a conflict and the collision
    // can arise afterwards.
    std::filesystem::remove_all(path("dest/Photos"));
    open(path("in/photos.zip"), path("dest"));
    window().selectPolicy(Archives::ExtractPolicy::overwrite);
    // Appears after the window planned, so the user never agreed to replace it.
    writeFile(path("dest/Photos/old.jpg"), "old");
    // The late alert: Keep Both.
    alerts_.willAnswer(0);
    // Calls the handler itself with an empty last argument, so the replacement of Photos counts as
    // one nobody confirmed and has to be asked about.
    const bool started = delegate().archives().handleArchiveExtractExecute(
        path("in/photos.zip"), path("dest"),
        Archives::zipEntries({"Photos/", "Photos/new.jpg", "notes.txt"}, std::nullopt),
        Archives::ExtractPolicy::overwrite, {});
    ASSERT_TRUE(started);
    finishJobs();
    // Exactly one question for the one collision; the first button in the list below is Keep Both,
    // which is what the queued 0 chooses.
    ASSERT_EQ(alerts_.shown().size(), 1u);
    EXPECT_EQ(alerts_.shown()[0].buttons,
              (std::vector<std::string>{"Keep Both", "Replace", "Skip", "Cancel"}));
    EXPECT_TRUE(
        logged("archiveExtract execute: 1 replacement(s) appeared after the window's confirmation; asking"));
    // The answer outweighs the overwrite policy passed in: the new files go to "Photos 2" and the
    // late folder keeps its content.
    EXPECT_EQ(readFile(path("dest/Photos 2/new.jpg")), "new");
    EXPECT_EQ(readFile(path("dest/Photos/old.jpg")), "old");
}

TEST_F(ArchivesExtractJobs, TheWindowAndTheNoticeSayWhatHappensToOddEntries) {
    // Each entry tests one oddity: a leading "./", a link that climbs out of the destination, and
    // a line break inside a name.
    StoredZipWriter()
        .add("./dir/", "", StoredZipWriter::Kind::folder)
        .add("./dir/a.txt", "a")
        .add("up", "../..", StoredZipWriter::Kind::link)
        .add("new\nline.txt", "nl")
        .write(path("in/odd.zip"));
    open(path("in/odd.zip"), path("dest"));
    const auto& plan = window().plan();
    // Four entries make three rows, because the folder and the file in it share row 0. Row 1 is
    // the link and row 2 the name with the line break; the cell checks rely on this order.
    ASSERT_EQ(plan.rows.size(), 3u);
    EXPECT_EQ(window().tableModel()->cellAt(0, "destination").text, QString("dir"));
    EXPECT_EQ(window().tableModel()->cellAt(1, "state").text, QString("Refused"));
    EXPECT_EQ(window().tableModel()->cellAt(1, "destination").text,
              QString("Link points outside the destination folder"));
    // The name column makes the line break visible as ^J, while the destination column shows the
    // name that will be written, with the break dropped.
    EXPECT_EQ(window().tableModel()->cellAt(2, "name").text, QString("new^Jline.txt"));
    EXPECT_EQ(window().tableModel()->cellAt(2, "destination").text, QString("newline.txt"));
    EXPECT_EQ(window().statusLine(), QString("3 items \u00b7 1 refused \u00b7 2 will extract"));

    // A refused row does not hold back the others: extraction still starts, writes dir and
    // newline.txt, and leaves out the link.
    window().extract();
    finishJobs();
    EXPECT_EQ(readFile(path("dest/dir/a.txt")), "a");
    EXPECT_EQ(readFile(path("dest/newline.txt")), "nl");
    EXPECT_FALSE(exists(path("dest/up")));
    const auto& hud = delegate().jobSteps().resultHUDWindowController();
    // The refused link counts as a failure in the result, so the title reports one even though the
    // other two items were completed.
    EXPECT_EQ(hud.titleText(), "Extract completed with 1 failure");
    EXPECT_EQ(hud.detailText(), "Link points outside the destination folder - 2 completed | 1 failed - "
                                "\"new^Jline.txt\" was extracted as \"newline.txt\"");
    const auto lines = messages();
    // The logged path runs through a folder whose name has a varying part after ".kw-extract-", so
    // only the start and the end of the line are compared.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.starts_with("KW_OP extract failed " + path("dest") + "/.kw-extract-") &&
               line.ends_with("/up -> - err=Link points outside the destination folder");
    }));
    EXPECT_EQ(listFolder(path("dest")), (std::vector<std::string>{"Photos", "dir", "newline.txt"}));
}

TEST_F(ArchivesExtractJobs, RefusedInputsAndUnreadableArchives) {
    writeFile(path("in/.hidden.zip"), "x");
    writeFile(path("in/notes.zip.txt"), "x");
    std::filesystem::create_directories(path("in/folder.zip"));
    // A hidden name, a different extension, a folder named like an archive and a missing file are
    // turned away with the same message.
    for (const auto* name : {"in/.hidden.zip", "in/notes.zip.txt", "in/folder.zip", "in/missing.zip"}) {
        send(VTCommand::Verb::archiveExtract, {path(name)}, std::nullopt);
        EXPECT_TRUE(logged("archiveExtract: " + path(name) + " is not an existing .zip file, ignored"))
            << name;
    }
    send(VTCommand::Verb::archiveExtract, {}, std::nullopt);
    EXPECT_TRUE(logged("archiveExtract: no archive path, ignored"));

    // The name passes the check for a .zip file, so the bad content shows only when the listing
    // fails, and the window reports it instead of the log.
    writeFile(path("in/broken.zip"), "not a zip at all, just text");
    open(path("in/broken.zip"), std::nullopt);
    EXPECT_EQ(window().statusLine(), QString("Couldn't read this archive."));
    // A zip without entries can be read, so it gets a message of its own rather than the one for a
    // broken archive.
    StoredZipWriter().write(path("in/empty.zip"));
    open(path("in/empty.zip"), std::nullopt);
    EXPECT_EQ(window().statusLine(), QString("This archive is empty."));

    // Gone before Extract: refused, the window stays.
    open(path("in/photos.zip"), path("dest"));
    // Deleted after the listing succeeded, so extract() has to check the paths again instead of
    // relying on the plan in the window.
    std::filesystem::remove(path("in/photos.zip"));
    window().extract();
    // Looked up right after extract() without finishJobs(), so the refusal must be logged during
    // the call itself.
    EXPECT_TRUE(logged("archiveExtract execute: archive/destination no longer valid, ignored"));
    EXPECT_TRUE(window().window()->isVisible());
}

} // namespace
} // namespace veltrip
