/*
 * Checks the shelf's decisions about what to transfer, clean up, drag, drop and remember. The
 * rules take plain values plus callbacks for questions about the disk, so a test hands in a small
 * shelf with a fake existence test and compares the plan that comes back. No file is moved here: a
 * plan names what would go, and after a drag a completion names what may leave the shelf. Log
 * lines are compared as exact text.
 */
#include "VeltripCore/Shelf/ShelfDragPolicy.h"
#include "VeltripCore/Shelf/ShelfDrop.h"
#include "VeltripCore/Shelf/ShelfFinderFolderMemo.h"
#include "VeltripCore/Shelf/ShelfHerePolicy.h"
#include "VeltripCore/Shelf/ShelfStatePolicy.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace veltrip {
namespace {

using Shelf::Item;
using Strings = std::vector<std::string>;

const Date now{5000};

// An existence test over a fixed set of paths that counts how often each path is asked about.
struct Disk {
    std::set<std::string> present;
    std::map<std::string, int> asked;

    // The returned function holds a pointer to this Disk, so the Disk must outlive it. Copies of
    // the function count into the same map.
    std::function<bool(const std::string&)> exists() {
        return [this](const std::string& path) {
            ++asked[path];
            return present.count(path) > 0;
        };
    }
};

// The pairs hold the id first, while Item takes the path first. Paths may repeat, and the items
// all get one date, so comparing two such lists turns on ids, paths and order.
std::vector<Item> items(const std::vector<std::pair<std::string, std::string>>& idsAndPaths) {
    std::vector<Item> list;
    for (const auto& [id, path] : idsAndPaths)
        list.emplace_back(path, id, Date{1});
    return list;
}

TEST(ShelfStatePolicy, TransferPlans) {
    const auto shelf = items({{"A", "/a"}, {"B", "/b"}, {"C", "/c"}, {"D", "/a"}});
    // A selection counts only as far as its ids are on the shelf: C with X plans C, while X alone
    // matches nothing and falls back to all items. Where a path repeats, the first item in shelf
    // order stands for it: A and D both hold /a, so A is listed and D is not, whether the file is
    // present or missing.
    const struct {
        const char* name;
        std::set<std::string> selected;
        std::set<std::string> present;
        ShelfStatePolicy::TransferPlan plan;
        std::string logLine;
    } cases[] = {
        {"no selection takes every path once",
         {},
         {"/a", "/b", "/c"},
         {{"A", "B", "C"}, {"/a", "/b", "/c"}, {}, {}, false},
         R"(shelf transfer: plan scope=all paths=["/a", "/b", "/c"] missing=[])"},
        {"selection of vanished ids takes all",
         {"X"},
         {"/b"},
         {{"B"}, {"/b"}, {"A", "C"}, {"/a", "/c"}, false},
         R"(shelf transfer: plan scope=all paths=["/b"] missing=["/a", "/c"])"},
        {"selection only",
         {"C", "X"},
         {"/a", "/b", "/c"},
         {{"C"}, {"/c"}, {}, {}, true},
         R"(shelf transfer: plan scope=selected paths=["/c"] missing=[])"},
        {"a repeated path in scope counts once, even when missing",
         {"D", "A"},
         {},
         {{}, {}, {"A"}, {"/a"}, true},
         R"(shelf transfer: plan scope=selected paths=[] missing=["/a"])"},
    };
    for (const auto& c : cases) {
        Disk disk{c.present, {}};
        const auto plan = ShelfStatePolicy::transferPlan(shelf, c.selected, disk.exists());
        EXPECT_EQ(plan, c.plan) << c.name;
        EXPECT_EQ(plan.logLine(), c.logLine) << c.name;
        // The map holds just the paths that were asked about, so this shows that none was looked
        // up twice, not even /a, which two items share.
        for (const auto& [path, count] : disk.asked)
            EXPECT_EQ(count, 1) << c.name << " " << path;
    }
    const auto empty = ShelfStatePolicy::transferPlan({}, {}, [](const std::string&) { return true; });
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.logLine(), "shelf transfer: plan scope=all paths=[] missing=[]");
}

TEST(ShelfStatePolicy, MissingIdsAskEveryItem) {
    Disk disk{{"/b"}, {}};
    const auto shelf = items({{"A", "/a"}, {"B", "/b"}, {"C", "/a"}});
    EXPECT_EQ(ShelfStatePolicy::missingItemIDs(shelf, disk.exists()), (std::set<std::string>{"A", "C"}));
    // Unlike in a transfer plan, each item is asked about separately, so /a is looked up for A and
    // again for C, and both ids are reported.
    EXPECT_EQ(disk.asked["/a"], 2);
}

TEST(ShelfStatePolicy, CleanupDropsMissingItemsAndTheirSelection) {
    Disk disk{{"/b"}, {}};
    const auto shelf = items({{"A", "/a"}, {"B", "/b"}, {"C", "/c"}});
    // The selection loses A, whose file is gone, and X, which is on no item. Removed ids come back
    // in shelf order.
    const auto cleanup = ShelfStatePolicy::cleanupMissing(shelf, {"A", "B", "X"}, disk.exists());
    EXPECT_EQ(cleanup.items, items({{"B", "/b"}}));
    EXPECT_EQ(cleanup.selectedIDs, std::set<std::string>{"B"});
    EXPECT_EQ(cleanup.removedItemIDs, (Strings{"A", "C"}));
    EXPECT_EQ(cleanup.logLine(), R"(shelf cleanup: removed stale paths=["/a", "/c"])");

    // The selection is filtered even when no file has vanished: X still goes.
    const auto nothing =
        ShelfStatePolicy::cleanupMissing(shelf, {"C", "X"}, [](const std::string&) { return true; });
    EXPECT_EQ(nothing.items, shelf);
    EXPECT_EQ(nothing.selectedIDs, std::set<std::string>{"C"});
    EXPECT_EQ(nothing.logLine(), "shelf cleanup: removed stale paths=[]");
}

TEST(ShelfHerePolicy, Destinations) {
    // The lookup is exact, so "/Users/me/Work//" would not be found; its trailing slashes must
    // come off before this question is asked.
    const std::set<std::string> folders = {"/", "/Users/me/Work"};
    const auto isDirectory = [&](const std::string& path) { return folders.count(path) > 0; };
    // Display names are trimmed, and a blank one falls back to the last path component, "Work".
    // For the root the fallback is "/" itself.
    const auto named = [](const std::string& path) {
        return path == "/" ? std::string(" Macintosh HD\n") : "  ";
    };
    using D = ShelfHerePolicy::Destination;
    const struct {
        bool active;
        std::optional<std::string> path;
        std::function<std::string(const std::string&)> displayName;
        std::optional<D> destination;
    } cases[] = {
        {false, "/Users/me/Work", named, std::nullopt},
        {true, std::nullopt, named, std::nullopt},
        {true, "/", named, D("/", "Macintosh HD")},
        {true, "/", [](const std::string&) { return std::string(); }, D("/", "/")},
        {true, "/Users/me/Work//", named, D("/Users/me/Work", "Work")},
        {true, "/Users/me/Work/file.txt", named, std::nullopt},
        {true, "", named, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShelfHerePolicy::destination(c.active, c.path, c.displayName, isDirectory), c.destination)
            << c.path.value_or("(none)");

    EXPECT_FALSE(ShelfHerePolicy::canTransfer(0, D("/", "/")));
    EXPECT_FALSE(ShelfHerePolicy::canTransfer(3, std::nullopt));
    EXPECT_TRUE(ShelfHerePolicy::canTransfer(3, D("/", "/")));
}

TEST(ShelfFinderFolderMemo, RemembersOnePairAndSaysWhenItChanged) {
    ShelfFinderFolderMemo memo;
    EXPECT_FALSE(memo.windowTitle().has_value());
    // The result tells whether the pair differs from the remembered one. A missing path is a value
    // too: it replaces /w once, and recording it again is no change.
    EXPECT_TRUE(memo.record("Work", "/w"));
    EXPECT_FALSE(memo.record("Work", "/w"));
    EXPECT_TRUE(memo.record("Work", std::nullopt));
    EXPECT_FALSE(memo.record("Work", std::nullopt));
    EXPECT_TRUE(memo.record("Work", "/w2"));
    EXPECT_TRUE(memo.record("Other", "/w2"));
    EXPECT_EQ(memo.pathForWindowTitle("Other"), "/w2");
    // One pair is kept, so recording Other made the path for Work unknown again.
    EXPECT_EQ(memo.pathForWindowTitle("Work"), std::nullopt);
}

TEST(ShelfFinderFolderMemo, FinderURLsAreLocalFilePathsOnly) {
    // Percent escapes are decoded and the folder's closing slash is dropped.
    EXPECT_EQ(ShelfFinderFolderMemo::pathFromFinderURL("file:///Users/me/My%20Folder/"),
              "/Users/me/My Folder");
    EXPECT_EQ(ShelfFinderFolderMemo::pathFromFinderURL("file://server/share/x"), std::nullopt);
    EXPECT_EQ(ShelfFinderFolderMemo::pathFromFinderURL("https://example.com/a"), std::nullopt);
}

TEST(ShelfDrop, LoadedItemsToPaths) {
    using L = ShelfDrop::LoadedItem;
    EXPECT_EQ(ShelfDrop::path(L::url("file:///a/b")), "/a/b");
    EXPECT_EQ(ShelfDrop::path(L::url("https://example.com/x")), std::nullopt);
    EXPECT_EQ(ShelfDrop::path(L::string("file:///tmp/x%20y")), "/tmp/x y");
    EXPECT_EQ(ShelfDrop::path(L::string("https://example.com")), std::nullopt);
    EXPECT_EQ(ShelfDrop::path(L::data("file:///d")), "/d");
    // The item's kind decides, not its text: an unsupported item gives no path even when it reads
    // like a file URL.
    EXPECT_EQ(ShelfDrop::path(L::unsupported("file:///looks/like/a/url")), std::nullopt);
    EXPECT_EQ(ShelfDrop::paths(
                  {L::url("file:///a"), L::unsupported("x"), L::string("file:///a"), L::data("file:///b")}),
              (Strings{"/a", "/b"}));
}

TEST(ShelfDrop, AddListsOnlyTheNewPathsInTheirOrder) {
    const auto shelf = items({{"A", "/old"}});
    const auto result = ShelfDrop::add({"/n2", "/old", "/n1"}, shelf, now);
    EXPECT_EQ(result.addedPaths, (Strings{"/n2", "/n1"}));
    EXPECT_EQ(result.beforeCount, 1);
    EXPECT_EQ(result.afterCount, 3);
    // New items are appended, so the last one carries the date passed in.
    EXPECT_EQ(result.items.back().addedAt, now);
    EXPECT_EQ(result.logLine(), R"(shelf drop: added paths=["/n2", "/n1"] count 1->3)");

    const auto nothing = ShelfDrop::add({"/old"}, shelf, now);
    EXPECT_EQ(nothing.items, shelf);
    EXPECT_EQ(nothing.logLine(), "shelf drop: added paths=[] count 1->1");
}

TEST(ShelfDragPolicy, Plans) {
    const auto shelf = items({{"A", "/a"}, {"B", "/b"}, {"C", "/c"}, {"D", "/b"}});
    // The anchor is the row where the drag starts. If it is selected, the whole selection goes, in
    // shelf order; if not, that row goes alone. B and D share /b, so B stands for both even when D
    // is the anchor. A vanished anchor does not stop the rest: /a is listed as missing and C still
    // goes.
    const struct {
        const char* name;
        std::set<std::string> selected;
        std::string anchor;
        std::set<std::string> present;
        ShelfDragPolicy::Plan plan;
    } cases[] = {
        {"drag on a selected row takes the selection in Shelf order",
         {"C", "B"},
         "B",
         {"/b", "/c"},
         {{"B", "C"}, {"/b", "/c"}, {}}},
        {"drag on an unselected row takes that row", {"C"}, "A", {"/a", "/c"}, {{"A"}, {"/a"}, {}}},
        {"one item per path", {"B", "D"}, "D", {"/b"}, {{"B"}, {"/b"}, {}}},
        {"a vanished file is only listed as missing", {"A", "C"}, "A", {"/c"}, {{"C"}, {"/c"}, {"/a"}}},
        {"nothing anchored", {}, "", {"/a"}, {}},
    };
    for (const auto& c : cases) {
        Disk disk{c.present, {}};
        EXPECT_EQ(ShelfDragPolicy::plan(shelf, c.selected, c.anchor, disk.exists()), c.plan) << c.name;
    }
    const ShelfDragPolicy::Plan plan{{"C"}, {"/c"}, {"/a"}};
    EXPECT_EQ(plan.logLine(), R"(shelf drag: plan paths=["/c"] missing=["/a"])");
    EXPECT_TRUE(ShelfDragPolicy::Plan{}.isEmpty());
}

TEST(ShelfDragPolicy, Completions) {
    using Op = ShelfDragPolicy::CompletionOperation;
    const ShelfDragPolicy::Plan plan{{"A", "B"}, {"/a", "/b"}, {"/gone"}};
    const struct {
        Op operation;
        ShelfDragPolicy::Completion completion;
        std::string logLine;
    } cases[] = {
        {Op::copy,
         {Op::copy, {}, {"/a", "/b"}, {}},
         R"(shelf drag: completion operation=copy remove=[] keep=["/a", "/b"] ambiguous=[])"},
        {Op::cancelled,
         {Op::cancelled, {}, {"/a", "/b"}, {}},
         R"(shelf drag: completion operation=cancelled remove=[] keep=["/a", "/b"] ambiguous=[])"},
        {Op::ambiguous,
         {Op::ambiguous, {}, {"/a", "/b"}, {"/a", "/b"}},
         R"(shelf drag: completion operation=ambiguous remove=[] keep=["/a", "/b"] ambiguous=["/a", "/b"])"},
        {Op::move,
         {Op::move, {"/a"}, {"/b"}, {"/b"}},
         R"(shelf drag: completion operation=move remove=["/a"] keep=["/b"] ambiguous=["/b"])"},
    };
    for (const auto& c : cases) {
        // The disk still holds /b but not /a. After a move, the vanished path may leave the shelf,
        // while the one still there is kept and listed as ambiguous. The other operations keep
        // both, even /a. The plan's missing path /gone appears in no list.
        Disk disk{{"/b"}, {}};
        const auto completion = ShelfDragPolicy::completion(plan, c.operation, disk.exists());
        EXPECT_EQ(completion, c.completion) << toString(c.operation);
        EXPECT_EQ(completion.logLine(), c.logLine);
        // A move alone needs the disk to settle its outcome; the others must decide without a
        // lookup.
        if (c.operation != Op::move) {
            EXPECT_TRUE(disk.asked.empty()) << toString(c.operation);
        }
    }
}

} // namespace
} // namespace veltrip
