// The Shelf model over a temporary home: its list operations, stored file, sets and derived texts.
#include "EventCeiling.h"
#include "ShelfModelTest.h"

#include "VeltripCore/Channel/Preferences.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

using testing::countInLog;
using testing::logMessages;
using Property = ShelfModel::Property;
using Strings = std::vector<std::string>;
using testing::ShelfModelTest;

TEST_F(ShelfModelTest, ANewModelReadsWhatIsStoredAndWritesNothing) {
    // Saved before the first call of model(), because the model is built there and reads its sets
    // at that point.
    ASSERT_TRUE(ShelfSets::save({ShelfSets::ShelfSet("S", "Trip", {"/t"}, Date{}, Date{})}));
    EXPECT_TRUE(model().items().empty());
    EXPECT_TRUE(model().missingItemIDs().empty());
    ASSERT_EQ(model().savedSets().size(), 1u);
    EXPECT_EQ(model().savedSets()[0].name, "Trip");
    EXPECT_EQ(model().shelfPosition(), ShelfDockGeometry::Position::right);
    // Building the model and reading from it must not create the store.
    EXPECT_FALSE(exists(store()));

    // Two entries share the ID "A". Items are selected, marked and removed by ID, so only the
    // first is kept and "/b" is dropped.
    writeFile(store(),
              R"([{"addedAt": 3, "id": "A", "path": "/gone"}, {"addedAt": 4, "id": "A", "path": "/b"}])");
    // Dropping the model makes the next model() call build a new one, which then reads the store
    // just written.
    model_.reset();
    EXPECT_EQ(model().items(), (std::vector<Shelf::Item>{Shelf::Item("/gone", "A", Date{3})}));
    EXPECT_EQ(model().missingItemIDs(), std::set<std::string>{"A"});
}

TEST_F(ShelfModelTest, AddingAppendsSavesAndMarksMissing) {
    const std::string a = file("a.txt");
    // The second entry is the first with white space around it: trimmed, it is a duplicate and is
    // left out. The blank one is dropped as well, while the missing path is added and marked.
    auto first = model().add({a, " " + a + "\n", "  ", path("gone")});
    EXPECT_EQ(first.addedPaths, (Strings{a, path("gone")}));
    EXPECT_EQ(paths(), (Strings{a, path("gone")}));
    EXPECT_EQ(model().missingItemIDs(), std::set<std::string>{idOf(path("gone"))});
    // Reading the file back shows that add() has already saved by the time it returns.
    EXPECT_EQ(Shelf::load(store()), model().items());

    // Nothing new: nothing heard, nothing written.
    ASSERT_EQ(::unlink(store().c_str()), 0);
    heard_.clear();
    const auto again = model().add({a});
    EXPECT_TRUE(again.addedPaths.empty());
    EXPECT_EQ(again.beforeCount, again.afterCount);
    EXPECT_TRUE(heard_.empty());
    // The store was deleted above, so its absence proves that the second add() wrote nothing.
    EXPECT_FALSE(exists(store()));
}

TEST_F(ShelfModelTest, APathThatIsNotUtf8IsLeftOutWithOneLine) {
    const std::string good = file("good");
    // The byte FF cannot occur in UTF-8, and C3 opens a two-byte character that the end of the
    // name cuts off. The good path between them is still added, and both bad ones share one log
    // line.
    const auto result = model().add({path("bad\xff-name"), good, path("worse\xc3")});
    EXPECT_EQ(result.addedPaths, Strings{good});
    EXPECT_EQ(countInLog("shelf: not added, not valid UTF-8: "), 1);
    // The Shelf with its good item is still stored.
    EXPECT_EQ(Shelf::load(store()), model().items());
}

TEST_F(ShelfModelTest, ADanglingLinkIsMissing) {
    const std::string link = path("link");
    ASSERT_EQ(::symlink(path("nowhere").c_str(), link.c_str()), 0);
    const std::string folderLink = path("folder-link");
    writeFile(path("folder/x"), "x");
    ASSERT_EQ(::symlink(path("folder").c_str(), folderLink.c_str()), 0);
    model().add({link, folderLink});
    // The check follows links: one whose target is gone counts as missing although the link itself
    // is there, and a link to an existing folder does not.
    EXPECT_EQ(model().missingItemIDs(), std::set<std::string>{idOf(link)});
}

TEST_F(ShelfModelTest, AFailedSaveKeepsTheListAndLogsWhy) {
    // The store's folder taken by a plain file: even root cannot write below it. (The log stays in
    // the real support folder, so the failure can be read.)
    store_ = path("support/shelf.json");
    // A plain file named "support" makes every path below it fail with "Not a directory".
    writeFile(path("support"), "not a folder");
    const std::string a = file("a");
    model().add({a});
    // The item stays on the Shelf in memory although it could not be stored.
    EXPECT_EQ(paths(), Strings{a});
    EXPECT_TRUE(logged("shelf save FAILED: Not a directory"));

    ASSERT_EQ(::unlink(path("support").c_str()), 0);
    const std::string b = file("b");
    model().add({b});
    // The next save writes the whole list, so "a", which was lost to the failed save, is stored
    // together with "b".
    EXPECT_EQ(Shelf::load(store_), model().items());
}

TEST_F(ShelfModelTest, AnUnreadableStoreIsSetAsideBeforeTheFirstSave) {
    writeFile(store(), "{ not a shelf");
    EXPECT_TRUE(model().items().empty());
    // Loading leaves the unreadable file as it was; it is set aside only when a save would
    // otherwise replace it.
    EXPECT_EQ(readFile(store()), "{ not a shelf");

    const std::string a = file("a");
    model().add({a});
    const auto kept = listFolder(path("home/.local/share/Veltrip"));
    // The end of the new name is not known here, so the file is found by the start of its name.
    const auto aside = std::find_if(kept.begin(), kept.end(), [](const std::string& name) {
        return name.rfind("shelf.json.unreadable-", 0) == 0;
    });
    ASSERT_NE(aside, kept.end());
    EXPECT_EQ(readFile(path("home/.local/share/Veltrip/" + *aside)), "{ not a shelf");
    EXPECT_EQ(Shelf::load(store()), model().items());
    EXPECT_EQ(countInLog("shelf: shelf.json could not be read, set aside as "), 1);

    model().add({file("b")});
    // The count stays at one, because the store written by the first add() is readable and the
    // second has nothing to set aside.
    EXPECT_EQ(countInLog("shelf: shelf.json could not be read"), 1);
}

TEST_F(ShelfModelTest, RemovingByPathPrunesSelectionAndMarks) {
    const std::string a = file("a");
    const std::string b = file("b");
    model().add({a, b, path("gone")});
    // "stale" belongs to no item, and select() drops such IDs instead of keeping them.
    model().select({idOf(a), idOf(b), "stale"});
    EXPECT_EQ(model().selectedIDs(), (std::set<std::string>{idOf(a), idOf(b)}));

    ASSERT_EQ(::unlink(store().c_str()), 0);
    heard_.clear();
    // No item has this path, so observers hear nothing and the store, deleted just above, is not
    // written again.
    model().remove(Strings{path("not-there")});
    EXPECT_TRUE(heard_.empty());
    EXPECT_FALSE(exists(store()));

    const std::string bID = idOf(b);
    // Takes away one selected and one missing item. Their IDs have to leave the selection and the
    // missing marks as well, while "b" stays selected.
    model().remove(Strings{a, path("gone")});
    EXPECT_EQ(paths(), Strings{b});
    EXPECT_EQ(model().selectedIDs(), std::set<std::string>{bID});
    EXPECT_TRUE(model().missingItemIDs().empty());
    EXPECT_EQ(Shelf::load(store()), model().items());
}

TEST_F(ShelfModelTest, RemovingOneItemAlwaysSaves) {
    const std::string a = file("a");
    model().add({a, file("b")});
    // A copy on purpose: it is used again below, after the list it came from has changed.
    const auto item = model().items()[0];
    // As a row's button passes it: a reference into the list the removal replaces.
    model().remove(model().items()[1]);
    model().remove(item);
    EXPECT_TRUE(model().items().empty());
    ASSERT_EQ(::unlink(store().c_str()), 0);
    // The item is already gone, yet the store is written again. Removal by path differs here: it
    // saves nothing when nothing matches.
    model().remove(item);
    EXPECT_TRUE(exists(store()));
}

TEST_F(ShelfModelTest, RemovingByIdAndClearing) {
    const std::string a = file("a");
    const std::string b = file("b");
    model().add({a, b, path("gone")});
    model().select({idOf(a)});
    // One ID is selected and the other marked missing, so both sets have to be empty afterwards.
    model().removeItems({idOf(a), idOf(path("gone"))});
    EXPECT_EQ(paths(), Strings{b});
    EXPECT_TRUE(model().selectedIDs().empty());
    EXPECT_TRUE(model().missingItemIDs().empty());

    model().clear();
    EXPECT_TRUE(model().items().empty());
    // Clearing writes an empty list and does not delete the file.
    EXPECT_EQ(readFile(store()), "[\n\n]");
    heard_.clear();
    // With an empty Shelf there is nothing to clear and no ID to remove, so neither call tells the
    // observers anything.
    model().clear();
    model().removeItems({});
    EXPECT_TRUE(heard_.empty());
}

TEST_F(ShelfModelTest, ObserversHearEachChangeOnceAndBeforeItTakesEffect) {
    const std::string a = file("a");
    model().add({a});
    // 99 cannot be the true count, so finding 0 below proves both that the observer ran and that
    // it still saw the old, empty selection.
    std::size_t itemsWhenTold = 99;
    const int token = model().observe([&](Property property) {
        if (property == Property::selectedIDs)
            itemsWhenTold = model().selectedIDs().size();
    });
    heard_.clear();
    model().select({idOf(a), "vanished"});
    // After pruning, the call before selected just "a", so this one changes nothing and must stay
    // silent.
    model().select({idOf(a)});
    EXPECT_EQ(heard_, std::vector<Property>{Property::selectedIDs});
    EXPECT_EQ(itemsWhenTold, 0u);

    // Takes away only the observer added in this test; the one set up by the fixture goes on
    // filling heard_.
    model().stopObserving(token);
    heard_.clear();
    // The unknown ID is pruned, which leaves an empty selection. That differs from the one before
    // and is therefore heard as a change.
    model().select({"vanished"});
    EXPECT_TRUE(model().selectedIDs().empty());
    model().setCollapsed(true);
    model().setCollapsed(true);
    model().syncDockEdge(ShelfDockGeometry::Edge::right);
    model().syncDockEdge(ShelfDockGeometry::Edge::below);
    // Collapsing twice is heard once, and the two edges together give one notice, as a value that
    // is already set is not announced.
    EXPECT_EQ(heard_,
              (std::vector<Property>{Property::selectedIDs, Property::isCollapsed, Property::dockEdge}));
    // The model is collapsed, but with the dock edge below it does not shrink to a rail.
    EXPECT_FALSE(model().collapsesToRail());
}

TEST_F(ShelfModelTest, CountAndScopeTexts) {
    const Strings five = {file("1"), file("2"), file("3"), file("4"), file("5")};
    // The noun in the count text follows the total, so one selected of four reads "4 items"; the
    // scope text follows the number selected.
    const struct {
        int items;
        int selected;
        const char* count;
        const char* scope;
    } cases[] = {
        {0, 0, "0 items", "Shelf items"},
        {1, 0, "1 item", "Shelf items"},
        {1, 1, "1 selected of 1 item", "selected item"},
        {4, 1, "1 selected of 4 items", "selected item"},
        {5, 2, "2 selected of 5 items", "2 selected items"},
    };
    for (const auto& c : cases) {
        model().clear();
        model().add(Strings(five.begin(), five.begin() + c.items));
        // Each selection holds an ID that belongs to no item, so the counts come out right only if
        // it is ignored. In the first two cases it is the whole selection, and the texts must read
        // as if nothing were selected.
        std::set<std::string> selection = {"not-an-item"};
        for (int i = 0; i < c.selected; ++i)
            selection.insert(model().items()[i].id);
        model().select(selection);
        EXPECT_EQ(model().countText(), c.count);
        EXPECT_EQ(model().transferScopeText(), c.scope);
    }
}

TEST_F(ShelfModelTest, TransferCandidatesAndThePlan) {
    const std::string a = file("a");
    const std::string b = file("b");
    const std::string c = file("c");
    model().add({a, b, c});
    ASSERT_EQ(::unlink(c.c_str()), 0);
    // The file was deleted behind the model's back; this call brings the marks up to date, so
    // three items less one missing give 2.
    model().refreshMissingItems();
    EXPECT_EQ(model().transferCandidateCount(), 2);
    model().select({idOf(c)});
    // The only selected item is missing, which gives 0 and not a fall back to the two others that
    // could go.
    EXPECT_EQ(model().transferCandidateCount(), 0);

    // A file that vanished outside the selection is marked too.
    ASSERT_EQ(::unlink(a.c_str()), 0);
    model().select({idOf(b)});
    // Checks all items on the disk again and not just the selected one, which is how "a" gets its
    // mark. The plan itself stays within the selection, so its log line has missing=[].
    const auto plan = model().prepareTransferHere();
    EXPECT_EQ(plan.paths, Strings{b});
    EXPECT_TRUE(plan.usesSelection);
    EXPECT_EQ(model().missingItemIDs(), (std::set<std::string>{idOf(a), idOf(c)}));
    EXPECT_TRUE(logged("shelf transfer: plan scope=selected paths=[\"" + b + "\"] missing=[]"));
}

TEST_F(ShelfModelTest, DestinationsAndPositions) {
    std::vector<ShelfDockGeometry::Position> applied;
    model().onSelectPosition = [&](ShelfDockGeometry::Position position) { applied.push_back(position); };
    const ShelfHerePolicy::Destination work("/w", "Work");
    // The same destination given twice is logged once; losing it gets a line of its own.
    model().updateDestination(work);
    model().updateDestination(work);
    model().updateDestination(std::nullopt);
    EXPECT_EQ(countInLog("shelf here: destination /w"), 1);
    EXPECT_TRUE(logged("shelf here: destination unavailable"));
    // Having no destination does not by itself show the line; the blocked Finder folder set next
    // does.
    EXPECT_FALSE(model().showsDestinationLine());
    model().setFinderFolderBlocked(true);
    EXPECT_TRUE(model().showsDestinationLine());

    heard_.clear();
    // Right is the position a new model starts with, so choosing it is no change: observers hear
    // nothing and onSelectPosition is not called, which is why only "top" is in the applied list.
    model().selectPosition(ShelfDockGeometry::Position::right);
    EXPECT_TRUE(heard_.empty());
    model().selectPosition(ShelfDockGeometry::Position::top);
    EXPECT_EQ(heard_, std::vector<Property>{Property::shelfPosition});
    EXPECT_EQ(applied, std::vector<ShelfDockGeometry::Position>{ShelfDockGeometry::Position::top});
}

TEST_F(ShelfModelTest, CleanupOfNothingMissingOnlyLogs) {
    model().add({file("a")});
    ASSERT_EQ(::unlink(store().c_str()), 0);
    // With nothing missing the cleanup still logs its empty list but does not save, so the deleted
    // store stays away.
    model().cleanupMissingItems();
    EXPECT_TRUE(logged("shelf cleanup: removed stale paths=[]"));
    EXPECT_FALSE(exists(store()));

    model().add({path("gone")});
    model().select({idOf(path("gone"))});
    const auto cleanup = model().cleanupMissingItems();
    EXPECT_EQ(cleanup.removedPaths, Strings{path("gone")});
    EXPECT_EQ(paths(), Strings{path("a")});
    // The removed item was the selected one, so its ID has to leave the selection too.
    EXPECT_TRUE(model().selectedIDs().empty());
    EXPECT_EQ(Shelf::load(store()), model().items());
}

TEST_F(ShelfModelTest, SavingAndDeletingSets) {
    // The Shelf is empty, so there is nothing to keep in a set; the call logs a no-op and stores
    // none.
    model().saveCurrentAsSet("Trip");
    EXPECT_TRUE(logged("shelf set: save no-op name=Trip"));
    const std::string a = file("a");
    model().add({a});
    // Now there is an item, but the name is trimmed to nothing, so the log line ends right after
    // "name=".
    model().saveCurrentAsSet("  ");
    EXPECT_TRUE(logged("shelf set: save no-op name="));
    EXPECT_TRUE(model().savedSets().empty());

    // The name is stored without the space and the line break around it.
    model().saveCurrentAsSet(" Trip\n");
    ASSERT_EQ(model().savedSets().size(), 1u);
    EXPECT_EQ(model().savedSets()[0].paths, Strings{a});
    EXPECT_EQ(ShelfSets::load(), model().savedSets());
    EXPECT_TRUE(logged("shelf set: saved name=Trip count=1"));

    model().clear();
    // Restoring adds the set's paths to the Shelf; it was cleared just before, so one path counts
    // as added.
    model().restoreSet(model().savedSets()[0]);
    EXPECT_EQ(paths(), Strings{a});
    EXPECT_TRUE(logged("shelf set: restored name=Trip added=1"));

    model().deleteSet(model().savedSets()[0]);
    EXPECT_TRUE(model().savedSets().empty());
    EXPECT_TRUE(ShelfSets::load().empty());
    EXPECT_TRUE(logged("shelf set: deleted name=Trip"));
}

TEST_F(ShelfModelTest, ASetThatCouldNotBeStoredIsReportedAsFailed) {
    const std::string a = file("a");
    model().add({a});
    model().saveCurrentAsSet("Kept");
    ASSERT_EQ(model().savedSets().size(), 1u);
    // Kept as a copy, to compare with the list after the failed deletion.
    const auto kept = model().savedSets()[0];

    ::setenv("VELTRIP_NO_GROUP_CONTAINER", "1", 1);
    // The variable set above makes the store of the sets unavailable, so the save and the deletion
    // below both fail. It is unset again after them, since it would otherwise hold for every later
    // test in this process.
    heard_.clear();
    model().saveCurrentAsSet("Trip");
    model().deleteSet(kept);
    ::unsetenv("VELTRIP_NO_GROUP_CONTAINER");

    EXPECT_TRUE(logged("shelf set: save FAILED name=Trip: the app-group defaults are unavailable"));
    EXPECT_TRUE(logged("shelf set: delete FAILED name=Kept: the app-group defaults are unavailable"));
    EXPECT_EQ(countInLog("shelf set: saved name=Trip"), 0);
    EXPECT_EQ(countInLog("shelf set: deleted"), 0);
    // The list in memory follows the store: "Trip" was not added and "Kept" is still there, so the
    // Shelf never shows a set that is not stored.
    EXPECT_EQ(model().savedSets(), std::vector<ShelfSets::ShelfSet>{kept});
    EXPECT_TRUE(heard_.empty());
}

TEST_F(ShelfModelTest, DragsOutOfTheShelf) {
    const std::string a = file("a");
    const std::string b = file("b");
    model().add({a, b, path("gone")});
    // The IDs come as a set, but the plan lists its paths in Shelf order, with the missing one
    // kept apart from those that can be dragged.
    const auto plan = model().dragPlan({idOf(b), idOf(a), idOf(path("gone"))});
    EXPECT_EQ(plan.paths, (Strings{a, b}));
    EXPECT_EQ(plan.missingPaths, Strings{path("gone")});
    EXPECT_TRUE(logged(plan.logLine()));

    // A copy leaves the originals in place, so all three items stay.
    model().completeDrag(plan, ShelfDragPolicy::CompletionOperation::copy);
    EXPECT_EQ(paths().size(), 3u);

    // Reported as a move, but b stayed where it was: only a leaves the Shelf.
    ASSERT_EQ(::unlink(a.c_str()), 0);
    // After a move the disk decides and not the report: "a" is gone and is taken off, while "b"
    // still exists and is kept as ambiguous. The path that was already missing is not part of the
    // move and stays as well.
    model().completeDrag(plan, ShelfDragPolicy::CompletionOperation::move);
    EXPECT_EQ(paths(), (Strings{b, path("gone")}));
    EXPECT_TRUE(logged("shelf drag: completion operation=move remove=[\"" + a + "\"] keep=[\"" + b +
                       "\"] ambiguous=[\"" + b + "\"]"));
    // No IDs give an empty plan, not a drag of the whole Shelf.
    EXPECT_TRUE(model().dragPlan({}).isEmpty());
}

// A drop reported as a copy whose target moves the file after it (Dolphin's menu does): the row
// follows it into the folder of the window that took the drop, found by the Shelf on its own a
// moment later, though the Shelf stands for another folder; once here, a Copy Here moves on with it.
TEST_F(ShelfModelTest, AFileMovedAfterTheDropIsFollowedIntoTheDropWindowsFolder) {
    const std::string a = file("src/a");
    std::filesystem::create_directories(path("dropped"));
    std::filesystem::create_directories(path("shown"));
    model().add({a});
    // Set to a different folder than the drop window's, so a row that ends up in "dropped" can
    // only have been led there by the window's answer.
    model().updateDestination(ShelfHerePolicy::Destination(path("shown"), "shown"));
    std::vector<std::uint32_t> asked;
    model().folderOfWindow = [&](std::uint32_t window) -> std::optional<std::string> {
        asked.push_back(window);
        return path("dropped");
    };
    // 77 is the window that took the drop. The folder is asked for during this call, as the check
    // right after it shows without pumping the queue.
    model().completeDrag(model().dragPlan({idOf(a)}), ShelfDragPolicy::CompletionOperation::copy, 77);
    EXPECT_EQ(asked, std::vector<std::uint32_t>{77});
    EXPECT_TRUE(logged("shelf drag: dropped into " + path("dropped")));

    // The file moves only after the drag is complete, so nothing could be found at that moment and
    // the model has to look again later.
    std::filesystem::rename(a, path("dropped/a"));
    // No model method that would start a check is called here: the row can change only through
    // work the model has put on the main queue.
    EXPECT_TRUE(mainQueue_.pumpUntil([&] { return paths() == Strings{path("dropped/a")}; },
                                     std::chrono::milliseconds(testing::eventCeilingMilliseconds)))
        << "the row did not follow the file";
    EXPECT_TRUE(model().missingItemIDs().empty());

    // Moved after another drop and asked for by a Copy Here before the next look: it follows
    // first, and goes, rather than being marked missing.
    const std::string b = file("src/b");
    model().add({b});
    model().completeDrag(model().dragPlan({idOf(b)}), ShelfDragPolicy::CompletionOperation::copy, 78);
    std::filesystem::rename(b, path("dropped/b"));
    // The queue has not been pumped since the rename, so this call has to look for "b" itself
    // before it checks for missing files. Done the other way round, the old path would be marked
    // missing and the plan would hold only "dropped/a".
    EXPECT_EQ(model().prepareTransferHere().paths, (Strings{path("dropped/a"), path("dropped/b")}));
    EXPECT_TRUE(model().missingItemIDs().empty());
}

} // namespace
} // namespace veltrip
