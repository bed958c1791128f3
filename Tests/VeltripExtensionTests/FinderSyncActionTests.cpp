/*
 * Follows a menu choice through to the command it queues for the app and the line it logs. Each
 * test sets up a selection and a target folder, then either picks an item by its visible path with
 * choose or gives perform an item, handmade or taken from a menu built earlier. Afterwards lines
 * holds what was logged and drained gives what was queued. SetUp stores one entry in each list, so
 * in Move to and Copy to tag 0 is the favourite and 10000 the recent folder, and the next number
 * up is out of range.
 */
#include "FinderSyncFixture.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Destinations/LastTransfer.h"
#include "VeltripCore/StoredLists/RenamePresets.h"
#include "VeltripCore/StoredLists/ShelfSets.h"
#include "VeltripCore/StoredLists/SyncPresets.h"
#include "VeltripPlatform/LogLine.h"

#include <gtest/gtest.h>

#include <functional>

namespace veltrip {
namespace {

using Kind = FinderSyncHost::MenuKind;
using Verb = VTCommand::Verb;

// The stored lists of a user who has used the app for a while, and a folder with a few files.
class FinderSyncActionTest : public testing::FinderSyncFixture {
protected:
    // Menu paths and tags in the tests depend on this data. A second entry in a list would turn
    // some of the tags that are expected to be out of range into valid ones.
    void SetUp() override {
        FinderSyncFixture::SetUp();
        docs = make("Docs/");
        a = make("Docs/a.txt");
        b = make("Docs/b.txt");
        photo = make("Docs/photo.png");
        zip = make("Docs/fotos.zip");
        projects = make("Projects/");
        inbox = make("Inbox/");
        storeFavorites({{"Projects", projects}});
        storeRecents({{"Inbox", inbox}});
        // Both the direction and the folder matter: this record gives the menu its "Move to
        // “Projects” Again" item, and repeating it has to queue a move, not a copy.
        ASSERT_TRUE(
            LastTransfer::save(LastTransfer::Record::make(LastTransfer::Kind::move, projects, "Projects")));
        // The three paths are what the menu counts in "Work (3)". The log line and the quick
        // action use the bare name, and the command carries the id, S1.
        ASSERT_TRUE(ShelfSets::save({ShelfSets::ShelfSet("S1", "Work", {"/a", "/b", "/c"}, Date{}, Date{})}));
        ASSERT_TRUE(
            SyncPresets::save({SyncPresets::SyncPreset("P1", "Mirror", "/src", "/dst", Date{}, Date{})}));
        ASSERT_TRUE(
            RenamePresets::save({RenamePresets::RenamePreset("N1", "Tidy Names", {}, Date{}, Date{})}));
        // The Open In cases need their applications to count as available, whatever is installed
        // on the machine that runs the tests.
        Preferences::setOpenAppAvailability(OpenAppAvailability{true, true, true});
    }

    // Makes an item that carries nothing but its action and tag, so perform can be tried with
    // input for which no menu was built. It is static so that the lambdas in the tables below can
    // call it without capturing the fixture.
    static MenuItem tagged(MenuAction action, long tag) {
        MenuItem item;
        item.action = action;
        item.tag = tag;
        return item;
    }

    std::string docs, a, b, photo, zip, projects, inbox;
};

// Only the verb has to be given. A field that a case leaves out is still compared and must be
// empty in the command, so a stray target or preset id fails the test. The values are given by
// position: the rename preset's "N1" stands seventh, with std::nullopt filling the places before
// it.
struct Expected {
    Verb verb;
    std::vector<std::string> paths = {};
    std::optional<std::string> targetPath = {};
    std::optional<OpenAppKind> appKind = {};
    std::optional<std::string> syncPresetID = {};
    std::optional<ReferenceCopyKind> referenceKind = {};
    std::optional<std::string> renamePresetID = {};
};

// Goes the whole way a user goes: the item is found by the titles shown in the menu, so a renamed
// title or a moved submenu fails here as well as a wrong command.
TEST_F(FinderSyncActionTest, EveryMenuChoiceQueuesItsCommand) {
    struct Case {
        Kind kind;
        std::vector<std::string> selection;
        // The folder the file manager reports, or nothing. Where a command ends up without a
        // target, its log line shows "target=-".
        std::optional<std::string> target;
        std::string choice;
        Expected command;
        // The one line expected in the log. Paths appear in it in full, so it is put together from
        // the fixture's paths.
        std::string line;
    };
    const auto items = Kind::contextualMenuForItems;
    const auto container = Kind::contextualMenuForContainer;
    // The target reported is not always the one sent. Select Matching on a folder's background
    // with Docs/a.txt selected and Projects as the target queues Docs, the folder of the
    // selection, and no paths. Open In turns a selected file into its folder: two files in Docs
    // without a target still give Docs, while a selected folder, as in the “cd” case, stands for
    // itself. A container has no selection, so Copy Path takes the folder itself, and the
    // sidebar's Add to Shelf sends it both as path and as target.
    const std::vector<Case> cases = {
        {items,
         {a},
         docs,
         "Veltrip/Move to/Projects",
         {Verb::moveToFavorite, {a}, projects},
         "moveToFavorite tag=0 dest=" + projects + " count=1"},
        {items,
         {a},
         docs,
         "Veltrip/Copy to/Inbox",
         {Verb::copyToFavorite, {a}, inbox},
         "copyToFavorite tag=10000 dest=" + inbox + " count=1"},
        {items,
         {a, b},
         docs,
         "Veltrip/Copy to/Choose Folder…",
         {Verb::copyToFavorite, {a, b}},
         "copyToFavorite tag=-1 dest=(choose) count=2"},
        {items,
         {a, b},
         docs,
         "Veltrip/Move to “Projects” Again",
         {Verb::moveToFavorite, {a, b}, projects},
         "repeatLastTransfer move dest=" + projects + " count=2"},
        {items, {a}, docs, "Show Shelf", {Verb::showShelf, {}, docs}, "showShelf target=" + docs},
        {container, {}, std::nullopt, "Show Shelf", {Verb::showShelf}, "showShelf target=-"},
        {items,
         {a},
         docs,
         "Veltrip/Undo & Activity History…",
         {Verb::showActivityHistory},
         "showActivityHistory"},
        {container, {}, docs, "Veltrip/Settings…", {Verb::showPreferences}, "showPreferences"},
        {items,
         {a},
         docs,
         "Veltrip/Shelf/Reopen Shelf Set/Work (3)",
         {Verb::reopenWorkspace, {}, "S1"},
         "reopenShelfSet name=Work"},
        {items,
         {a},
         docs,
         "Veltrip/Shelf/Move Shelf Here",
         {Verb::moveToCurrentFolder, {}, docs},
         "moveToCurrentFolder dest=" + docs},
        {container,
         {},
         projects,
         "Veltrip/Shelf/Copy Shelf Here",
         {Verb::copyToCurrentFolder, {}, projects},
         "copyToCurrentFolder dest=" + projects},
        {items,
         {a},
         docs,
         "Veltrip/Shelf/Save Current Folder as Destination",
         {Verb::addDestinationFavorite, {}, docs},
         "addDestinationFavorite dest=" + docs},
        {items,
         {a},
         docs,
         "Veltrip/Shelf/Add to Shelf",
         {Verb::addToShelf, {a}, docs},
         "addToShelf surface=items paths=[\"" + a + "\"] target=" + docs},
        {Kind::contextualMenuForSidebar,
         {},
         docs,
         "Veltrip/Shelf/Add to Shelf",
         {Verb::addToShelf, {docs}, docs},
         "addToShelf surface=container paths=[\"" + docs + "\"] target=" + docs},
        {items, {a, b}, docs, "Veltrip/Batch Rename…", {Verb::batchRename, {a, b}}, "batchRename count=2"},
        {items, {a}, docs, "Veltrip/Rename…", {Verb::singleFileRename, {a}}, "renameFile " + a},
        {items, {photo}, docs, "Veltrip/Copy as Image", {Verb::copyImage, {photo}}, "copyImage " + photo},
        {items,
         {photo},
         docs,
         "Veltrip/Resize or Convert Images…",
         {Verb::imageTools, {photo}},
         "imageTools count=1"},
        {items, {a, b}, docs, "Veltrip/Edit Tags…", {Verb::editTags, {a, b}}, "editTags count=2"},
        {items,
         {a, b},
         docs,
         "Veltrip/Compress",
         {Verb::archiveCompress, {a, b}, docs},
         "archiveCompress count=2 target=" + docs},
        {items,
         {a, b},
         std::nullopt,
         "Veltrip/Compress",
         {Verb::archiveCompress, {a, b}},
         "archiveCompress count=2 target=-"},
        // One selected item is compressed beside it: a folder is never its own archive's place,
        // whether the file manager names the folder it shows (GNOME Files, Nemo, Thunar) or not
        // (Dolphin).
        {items,
         {docs},
         root(),
         "Veltrip/Compress",
         {Verb::archiveCompress, {docs}, root()},
         "archiveCompress count=1 target=" + root()},
        {items,
         {docs},
         std::nullopt,
         "Veltrip/Compress",
         {Verb::archiveCompress, {docs}, root()},
         "archiveCompress count=1 target=" + root()},
        {items,
         {a},
         docs,
         "Veltrip/Compress",
         {Verb::archiveCompress, {a}, docs},
         "archiveCompress count=1 target=" + docs},
        {items,
         {zip},
         docs,
         "Veltrip/Extract…",
         {Verb::archiveExtract, {zip}, docs},
         "archiveExtract zip=" + zip + " target=" + docs},
        {items,
         {a},
         std::nullopt,
         "Veltrip/Select Matching…",
         {Verb::smartSelect, {a}, docs},
         "smartSelect count=1 target=" + docs},
        {container,
         {a},
         projects,
         "Veltrip/Select Matching…",
         {Verb::smartSelect, {}, docs},
         "smartSelect count=0 target=" + docs},
        {items,
         {a, b},
         docs,
         "Veltrip/Compare Folders…",
         {Verb::compareSync, {a, b}, docs},
         "compareSync count=2 target=" + docs},
        {container,
         {},
         docs,
         "Veltrip/Compare Folders…",
         {Verb::compareSync, {}, docs},
         "compareSync count=0 target=" + docs},
        {items,
         {a},
         docs,
         "Veltrip/Find Duplicates…",
         {Verb::duplicateScan, {}, docs},
         "duplicateScan target=" + docs},
        {container,
         {},
         docs,
         "Veltrip/Tidy This Folder…",
         {Verb::tidyFolder, {}, docs},
         "tidyFolder target=" + docs},
        {items,
         {a},
         docs,
         "Veltrip/Recents & Presets/Inbox/Move Here",
         {Verb::moveToFavorite, {a}, inbox},
         "moveToFavorite quickAction dest=" + inbox + " count=1"},
        {items,
         {a, b},
         docs,
         "Veltrip/Recents & Presets/Inbox/Copy Here",
         {Verb::copyToFavorite, {a, b}, inbox},
         "copyToFavorite quickAction dest=" + inbox + " count=2"},
        {container,
         {},
         docs,
         "Veltrip/Recents & Presets/Work",
         {Verb::reopenWorkspace, {}, "S1"},
         "quickAction reopen set=Work"},
        {items,
         {a, b},
         docs,
         "Veltrip/Recents & Presets/Tidy Names",
         {Verb::batchRename, {a, b}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "N1"},
         "quickAction rename preset=Tidy Names count=2"},
        {container,
         {},
         docs,
         "Veltrip/Recents & Presets/Mirror",
         {Verb::compareSync, {}, std::nullopt, std::nullopt, "P1"},
         "quickAction sync preset=Mirror"},
        {items, {a, b}, docs, "Veltrip/Move to Trash", {Verb::moveToTrash, {a, b}}, "moveToTrash count=2"},
        {items,
         {a},
         docs,
         "Veltrip/Delete Immediately…",
         {Verb::deleteImmediately, {a}},
         "deleteImmediately count=1"},
        {items,
         {a, b},
         docs,
         "Veltrip/Copy to Desktop",
         {Verb::copyToDesktop, {a, b}},
         "copyToDesktop count=2"},
        {container,
         {},
         docs,
         "Veltrip/Copy Path & Details/Copy Path",
         {Verb::copyReference, {docs}, std::nullopt, std::nullopt, std::nullopt, ReferenceCopyKind::path},
         "copyReference Copy Path → app count=1"},
        {items,
         {a, b},
         docs,
         "Veltrip/Copy Path & Details/Copy Info",
         {Verb::copyReference, {a, b}, std::nullopt, std::nullopt, std::nullopt, ReferenceCopyKind::info},
         "copyReference Copy Info → app count=2"},
        {items,
         {a},
         docs,
         "Veltrip/Open In/Open in iTerm",
         {Verb::openHere, {docs}, std::nullopt, OpenAppKind::iterm},
         "openHere kind=1 folder=" + docs},
        {items,
         {a, b},
         std::nullopt,
         "Veltrip/Open In/Open in Editor",
         {Verb::openHere, {docs}, std::nullopt, OpenAppKind::editor},
         "openHere kind=2 folder=" + docs},
        {items,
         {projects},
         docs,
         "Veltrip/Open In/Copy “cd” Command",
         {Verb::copyCdCommand, {projects}},
         "copyCdCommand → app folder=" + projects},
    };
    for (const auto& c : cases) {
        // Names the menu path in a failure, since all cases share the checks below.
        SCOPED_TRACE(c.choice);
        choose(c.kind, c.selection, c.target, c.choice);
        // Compares the whole log, so an extra line fails just as a missing one does.
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
        // Takes the commands out of the queue, so the next case counts only its own.
        const auto commands = drained();
        // Stops the test here, because front() on an empty list would be undefined.
        ASSERT_EQ(commands.size(), 1u);
        const VTCommand& command = commands.front();
        EXPECT_EQ(command.verb, c.command.verb);
        EXPECT_EQ(command.paths, c.command.paths);
        EXPECT_EQ(command.targetPath, c.command.targetPath);
        EXPECT_EQ(command.appKind, c.command.appKind);
        EXPECT_EQ(command.syncPresetID, c.command.syncPresetID);
        EXPECT_EQ(command.referenceKind, c.command.referenceKind);
        EXPECT_EQ(command.renamePresetID, c.command.renamePresetID);
        // 36 characters is the length of a UUID in its usual text form: 32 hexadecimal digits and
        // four hyphens.
        EXPECT_EQ(command.id.size(), 36u);
        // The time of creation cannot be known exactly, so anything within a minute of now will
        // do, on either side.
        EXPECT_LT(std::abs(command.createdAt.unixSeconds() - Date::now().unixSeconds()), 60.0);
    }
}

// Covers what perform itself refuses. The items are handmade, so the checks cannot lean on the
// menu having left an unsuitable item out.
TEST_F(FinderSyncActionTest, MissingInputLogsItsLineAndSendsNothing) {
    struct Case {
        std::vector<std::string> selection;
        std::optional<std::string> target;
        // Receives a freshly made extension object for each case, so no case sees what an earlier
        // one left in it.
        std::function<void(VTFinderSync&)> act;
        // Empty for a few cases: a tag that stands for no reference kind (6 or -1) or no
        // application (3) is dropped without a line. Every other refusal says why.
        std::vector<std::string> lines;
    };
    // Tags are tried on both sides of their range. With one favourite stored, tag 1 is the first
    // one past the end; for the single recent folder, whose tag is 10000, it is 10001; for the
    // single shelf set both 1 and -1 miss. Quick actions also refuse a number that does not fit
    // their own kind: 3000 is unresolved for a rename preset, although 2000 gets as far as the
    // check for a selection.
    const std::vector<Case> cases = {
        {{},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::moveToFavorite, 0)); },
         {"moveToFavorite: empty selection, ignored"}},
        {{a},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::moveToFavorite, 1)); },
         {"moveToFavorite: destination tag 1 out of range, ignored"}},
        {{a},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::copyToFavorite, 10001)); },
         {"copyToFavorite: destination tag 10001 out of range, ignored"}},
        {{},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::repeatLastTransfer, 0)); },
         {"repeatLastTransfer: empty selection, ignored"}},
        {{a},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::reopenShelfSet, 1)); },
         {"reopenShelfSet: tag 1 out of range, ignored"}},
        {{a},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::reopenShelfSet, -1)); },
         {"reopenShelfSet: tag -1 out of range, ignored"}},
        {{},
         std::nullopt,
         [](auto& s) { s.perform(tagged(MenuAction::moveShelfHere, 0)); },
         {"moveToCurrentFolder: no Finder target folder, ignored"}},
        {{},
         std::nullopt,
         [](auto& s) { s.perform(tagged(MenuAction::copyShelfHere, 0)); },
         {"copyToCurrentFolder: no Finder target folder, ignored"}},
        {{},
         std::nullopt,
         [](auto& s) { s.perform(tagged(MenuAction::addCurrentFolderToFavorites, 0)); },
         {"addDestinationFavorite: no Finder target folder, ignored"}},
        {{},
         std::nullopt,
         [](auto& s) { s.perform(tagged(MenuAction::scanDuplicates, 0)); },
         {"duplicateScan: no Finder target folder, ignored"}},
        {{},
         std::nullopt,
         [](auto& s) { s.perform(tagged(MenuAction::tidyFolder, 0)); },
         {"tidyFolder: no Finder target folder, ignored"}},
        {{},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::batchRename, 0)); },
         {"batchRename: empty selection, ignored"}},
        {{},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::editTags, 0)); },
         {"editTags: empty selection, ignored"}},
        {{},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::moveToTrash, 0)); },
         {"moveToTrash: empty selection, ignored"}},
        {{},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::deleteImmediately, 0)); },
         {"deleteImmediately: empty selection, ignored"}},
        {{},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::copyToDesktop, 0)); },
         {"copyToDesktop: empty selection, ignored"}},
        {{a, b},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::renameFile, 0)); },
         {"renameFile: needs exactly one selected item, ignored"}},
        {{a},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::copyImage, 0)); },
         {"copyImage: not a single image selection, ignored"}},
        {{photo, a},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::imageTools, 0)); },
         {"imageTools: selection is not all images, ignored"}},
        {{},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::compress, 0)); },
         {"archiveCompress: empty selection, ignored"}},
        {{a},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::extractArchive, 0)); },
         {"archiveExtract: not a single .zip selection, ignored"}},
        {{a, b},
         std::nullopt,
         [](auto& s) { s.perform(tagged(MenuAction::smartSelect, 2)); },
         {"smartSelect: no selection or Finder folder, ignored"}},
        {{},
         std::nullopt,
         [](auto& s) { s.perform(tagged(MenuAction::compareSync, 1)); },
         {"compareSync: no selection or Finder folder, ignored"}},
        {{},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::quickActionMove, 0)); },
         {"moveToFavorite quickAction: empty selection, ignored"}},
        {{a},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::quickActionCopy, 1000)); },
         {"copyToFavorite quickAction: tag 1000 unresolved, ignored"}},
        {{a},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::quickActionReopen, 3000)); },
         {"quickAction reopen: tag 3000 unresolved, ignored"}},
        {{},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::quickActionRenamePreset, 2000)); },
         {"quickAction rename preset: empty selection, ignored"}},
        {{a},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::quickActionRenamePreset, 2001)); },
         {"quickAction rename preset: tag 2001 unresolved, ignored"}},
        {{a},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::quickActionRenamePreset, 3000)); },
         {"quickAction rename preset: tag 3000 unresolved, ignored"}},
        {{a},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::quickActionSyncPreset, 3001)); },
         {"quickAction sync preset: tag 3001 unresolved, ignored"}},
        {{},
         std::nullopt,
         [](auto& s) { s.perform(tagged(MenuAction::copyReference, 1)); },
         {"copyReference Copy Name: empty selection, ignored"}},
        {{a}, docs, [](auto& s) { s.perform(tagged(MenuAction::copyReference, 6)); }, {}},
        {{a}, docs, [](auto& s) { s.perform(tagged(MenuAction::copyReference, -1)); }, {}},
        {{},
         std::nullopt,
         [](auto& s) { s.perform(tagged(MenuAction::openHere, 0)); },
         {"openHere: no resolvable folder, ignored"}},
        {{a}, docs, [](auto& s) { s.perform(tagged(MenuAction::openHere, 3)); }, {}},
        {{},
         std::nullopt,
         [](auto& s) { s.perform(tagged(MenuAction::copyCdCommand, 0)); },
         {"copyCdCommand: no resolvable folder, ignored"}},
        {{},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::addToShelf, 0)); },
         {"addToShelf: empty selection, ignored"}},
        {{},
         docs,
         [](auto& s) { s.perform(tagged(MenuAction::addToShelf, 1)); },
         {"addToShelf: empty selection, ignored"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The cases have no titles, so a failure is traced by its position in the table, counted
        // from 0.
        SCOPED_TRACE(i);
        auto sync = finderSync(Kind::contextualMenuForItems, cases[i].selection, cases[i].target);
        // Cleared after the object is made, so only what perform logs is compared.
        lines.clear();
        cases[i].act(*sync);
        EXPECT_EQ(lines, cases[i].lines);
        // The log line alone would not prove that nothing was sent, so the queue is checked as
        // well.
        EXPECT_TRUE(drained().empty());
    }
}

// A file name is bytes: every choice sends exactly the selected paths, also those that are not UTF-8;
// what the app cannot hold as text it leaves out itself.
TEST_F(FinderSyncActionTest, ANameThatIsNotUTF8IsSentByItsBytes) {
    // The bytes 0xFF and 0xFE occur nowhere in valid UTF-8. A hex escape in a literal runs on for
    // as long as hex digits follow, so the character after it must not be one: here it is a dot, a
    // backslash or a slash.
    const std::string odd = make("Docs/odd\xff.txt");
    const std::string odder = make("Docs/\xfe\xfe/");
    struct Case {
        std::vector<std::string> selection;
        std::string choice;
        Verb verb;
        std::vector<std::string> paths;
        std::optional<std::string> target;
    };
    // The odd name stands first, in the middle, last and alone, among ordinary ones. Leaving it
    // out, replacing its bytes or changing the order would each fail the comparison of paths.
    const std::vector<Case> cases = {
        {{a, odd, b}, "Veltrip/Batch Rename…", Verb::batchRename, {a, odd, b}, std::nullopt},
        {{odd}, "Veltrip/Rename…", Verb::singleFileRename, {odd}, std::nullopt},
        {{odd, b}, "Veltrip/Edit Tags…", Verb::editTags, {odd, b}, std::nullopt},
        {{a, odd}, "Veltrip/Move to Trash", Verb::moveToTrash, {a, odd}, std::nullopt},
        {{odd, a}, "Veltrip/Move to/Projects", Verb::moveToFavorite, {odd, a}, projects},
        {{odd, a}, "Veltrip/Copy Path & Details/Copy Path", Verb::copyReference, {odd, a}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        // Each round starts with an empty log, so the search below covers the lines of this
        // choice.
        lines.clear();
        choose(Kind::contextualMenuForItems, c.selection, docs, c.choice);
        const auto commands = drained();
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].verb, c.verb);
        EXPECT_EQ(commands[0].paths, c.paths);
        // Only the move names a target, the Projects folder. For the other verbs the field has to
        // stay empty, although Docs was reported as the folder shown.
        EXPECT_EQ(commands[0].targetPath, c.target);
        // No line may complain about the encoding: at this stage the name is passed on, not
        // judged.
        for (const auto& line : lines)
            EXPECT_EQ(line.find("not valid UTF-8"), std::string::npos) << line;
    }

    // A target folder with such a name travels the same way.
    lines.clear();
    // Here the odd name is the folder itself, so it travels as the target and not in the list of
    // paths.
    choose(Kind::contextualMenuForContainer, {}, odder, "Veltrip/Tidy This Folder…");
    const auto commands = drained();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].verb, Verb::tidyFolder);
    EXPECT_EQ(commands[0].targetPath, odder);
}

TEST_F(FinderSyncActionTest, RepeatWithoutAStoredTransferIsIgnored) {
    // Saving nullopt removes the record that SetUp stored.
    ASSERT_TRUE(LastTransfer::save(std::nullopt));
    // One file is selected, so the refusal can only come from the missing record and not from an
    // empty selection.
    auto sync = finderSync(Kind::contextualMenuForItems, {a}, docs);
    lines.clear();
    sync->perform(tagged(MenuAction::repeatLastTransfer, 0));
    EXPECT_EQ(lines, std::vector<std::string>{"repeatLastTransfer: no record, ignored"});
    EXPECT_TRUE(drained().empty());
}

// An item's tag is a position in a stored list, and the list can be rewritten while the menu is
// open. The item must then not act on whatever folder has moved into its position.
TEST_F(FinderSyncActionTest, ADestinationThatChangedWhileTheMenuWasOpenSendsNothing) {
    const std::string archive = make("Archive/");
    auto sync = finderSync(Kind::contextualMenuForItems, {a}, docs);
    const MenuItem root = sync->menu(Kind::contextualMenuForItems);
    // Both items are taken from the menu while the old lists are in force. They are performed only
    // after the lists have changed, as happens when a user leaves the menu open.
    const auto moveToProjects = MenuTree::find(root, "Veltrip/Move to/Projects");
    const auto copyToInbox = MenuTree::find(root, "Veltrip/Recents & Presets/Inbox/Copy Here");
    ASSERT_NE(moveToProjects.item, nullptr);
    ASSERT_NE(copyToInbox.item, nullptr);

    // Meanwhile the app rewrote both lists: the same positions now name other folders.
    storeFavorites({{"Archive", archive}});
    // Both lists still have an entry at the position that was chosen, so a range check alone would
    // pass. The file would then be moved to Archive instead of Projects, and copied to Projects
    // instead of Inbox.
    storeRecents({{"Projects", projects}, {"Elsewhere", make("Elsewhere/")}});
    lines.clear();
    // The items carry the folder they were made for, and perform compares it with the one the tag
    // names now. If they differ it gives up; it does not search the list for the old folder,
    // although Projects is still among the recents.
    sync->perform(*moveToProjects.item);
    sync->perform(*copyToInbox.item);
    // Each line names both folders, the new one first, and the lines stand in the order of the two
    // calls.
    EXPECT_EQ(lines, (std::vector<std::string>{"moveToFavorite: destination tag 0 now names " + archive +
                                                   " instead of " + projects + ", ignored",
                                               "copyToFavorite quickAction: tag 0 now names " + projects +
                                                   " instead of " + inbox + ", ignored"}));
    EXPECT_TRUE(drained().empty());
}

// The counterpart of the test above: here the position itself is gone, so the refusal speaks of
// the range and not of another folder.
TEST_F(FinderSyncActionTest, AFavouriteRemovedWhileTheMenuWasOpenIsOutOfRange) {
    auto sync = finderSync(Kind::contextualMenuForItems, {a}, docs);
    const MenuItem root = sync->menu(Kind::contextualMenuForItems);
    const auto found = MenuTree::find(root, "Veltrip/Copy to/Projects");
    ASSERT_NE(found.item, nullptr);
    // With no favourites left, tag 0 is already past the end. The recent folder is still stored,
    // but its tags start at 10000, so it does not move up into the free place.
    storeFavorites({});
    lines.clear();
    sync->perform(*found.item);
    EXPECT_EQ(lines, std::vector<std::string>{"copyToFavorite: destination tag 0 out of range, ignored"});
    EXPECT_TRUE(drained().empty());
}

} // namespace
} // namespace veltrip
