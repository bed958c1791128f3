/*
 * Checks the rules of the activity history without touching a real file system: how entries are
 * built from reports, merged into a list, retried, undone, counted, turned into JSON and shown as
 * text. Small helpers make items and entries with predictable ids and dates, so whole values can
 * be compared at once. Undo is tested against a pretend disk that also notes each question, which
 * makes the number and order of lookups part of what is checked. The JSON tests go both ways and
 * hold the fast encoder against the document writer. The last test sets the time zone of the
 * process, which stays set afterwards.
 */
#include "VeltripCore/History/ActivityHistory.h"

#include "VeltripCore/Foundation/JsonCoding.h"

#include "JsonWriterTexts.h"

#include <gtest/gtest.h>

#include <set>

namespace veltrip {
namespace {

using namespace ActivityHistory;
using Report = FileOpExecutor::FileOpReport;
using ReportOutcome = FileOpExecutor::FileOpReport::Outcome;

// Ids "item-1", "item-2", … so that whole entries can be compared.
ItemIDMaker countingIDs() {
    // The count lives behind a shared pointer, so copies of the maker go on with the same
    // numbering instead of each starting again at item-1.
    auto next = std::make_shared<int>(0);
    return [next] { return "item-" + std::to_string(++*next); };
}

// The id is made from the source, so two items with the same source also share an id; the retry
// test has such a pair.
Item item(std::string source, std::optional<std::string> destination, Outcome outcome,
          std::optional<ConflictChoice> choice = std::nullopt,
          std::optional<std::string> error = std::nullopt) {
    // Values in a braced list are evaluated from left to right, so the id is built before the
    // source is moved away. With the two the other way round, the id would be made from a
    // moved-from string.
    return Item{"id-" + source, std::move(source), std::move(destination), outcome, choice, std::move(error)};
}

// The folder and the dates are fixed, so entries made here differ only in kind, items and id.
Entry entry(OperationKind kind, std::vector<Item> items, std::string id = "E") {
    return Entry{std::move(id), kind, "/d", Date{100}, Date{160}, std::move(items)};
}

// A file system of the given paths that remembers what it was asked.
struct FakeDisk {
    // The paths that exist; all others are reported as absent.
    std::set<std::string> present;
    // Each question in the order it came, repeats included.
    std::vector<std::string> asked;

    // The returned function keeps a pointer to this object, so the disk must stay where it is for
    // as long as the function is in use.
    ExistsPredicate predicate() {
        return [this](const std::string& path) {
            // Noted before the answer is worked out, so questions about absent paths are recorded
            // as well.
            asked.push_back(path);
            return present.count(path) > 0;
        };
    }
};

TEST(ActivityHistory, EnumerationsCarryTheirTextsAndDisplayNames) {
    const std::pair<Outcome, std::pair<const char*, const char*>> outcomes[] = {
        {Outcome::completed, {"completed", "Completed"}},
        {Outcome::skippedByUser, {"skippedByUser", "Skipped"}},
        {Outcome::skippedNoOp, {"skippedNoOp", "No-op"}},
        {Outcome::skippedSelf, {"skippedSelf", "Self-skipped"}},
        {Outcome::rejectedIntoSelf, {"rejectedIntoSelf", "Rejected"}},
        {Outcome::missingSource, {"missingSource", "Missing"}},
        {Outcome::cancelled, {"cancelled", "Cancelled"}},
        {Outcome::failed, {"failed", "Failed"}},
    };
    // Each value is checked three ways: its stored text, the name shown to people, and the way
    // back from the stored text. The stored texts are what history files contain, so changing one
    // makes existing files unreadable.
    for (const auto& [value, texts] : outcomes) {
        EXPECT_EQ(toString(value), texts.first);
        EXPECT_EQ(displayName(value), texts.second);
        EXPECT_EQ(fromString<Outcome>(texts.first), value);
    }
    const std::pair<ConflictChoice, std::pair<const char*, const char*>> choices[] = {
        {ConflictChoice::keepBoth, {"keepBoth", "Keep Both"}},
        {ConflictChoice::replace, {"replace", "Replace"}},
        {ConflictChoice::skip, {"skip", "Skip"}},
    };
    for (const auto& [value, texts] : choices) {
        EXPECT_EQ(toString(value), texts.first);
        EXPECT_EQ(displayName(value), texts.second);
        EXPECT_EQ(fromString<ConflictChoice>(texts.first), value);
    }
    EXPECT_EQ(displayName(OperationKind::move), "Move");
    EXPECT_EQ(displayName(OperationKind::copy), "Copy");
    EXPECT_EQ(displayName(OperationKind::trash), "Trash");
    for (auto kind : {OperationKind::move, OperationKind::copy, OperationKind::trash})
        EXPECT_EQ(fromString<OperationKind>(toString(kind)), kind);
    EXPECT_EQ(fromString<OperationKind>("move"), OperationKind::move);
    EXPECT_EQ(fromString<OperationKind>("copy"), OperationKind::copy);
    EXPECT_EQ(fromString<UndoAction>("moveBack"), UndoAction::moveBack);
    EXPECT_EQ(fromString<UndoAction>("trashCreatedCopy"), UndoAction::trashCreatedCopy);
    EXPECT_EQ(fromString<UndoAction>("restoreFromTrash"), UndoAction::restoreFromTrash);
    // Reading is exact: another case, a display name such as "Completed" or "Trash", and the empty
    // text all give nothing rather than a default value.
    for (const char* unknown : {"", "Completed", "COPY", "keep both", "Trash"}) {
        EXPECT_EQ(fromString<Outcome>(unknown), std::nullopt) << unknown;
        EXPECT_EQ(fromString<OperationKind>(unknown), std::nullopt) << unknown;
        EXPECT_EQ(fromString<ConflictChoice>(unknown), std::nullopt) << unknown;
        EXPECT_EQ(fromString<UndoAction>(unknown), std::nullopt) << unknown;
    }
}

TEST(ActivityHistory, MakeEntryKeepsReportsInOrderWithTheirConflictChoices) {
    // One report for each situation that matters here: a destination renamed beside an existing
    // file, a skip, a failure with its reason, a source without a destination, and a source with a
    // trailing slash.
    const std::vector<Report> reports = {
        {"/x/a.txt", "/Out/a 2.txt", ReportOutcome::completed, std::nullopt},
        {"/x/b.txt", "/Out/b.txt", ReportOutcome::skippedByUser, std::nullopt},
        {"/x/c.txt", "/Out/c.txt", ReportOutcome::failed, "Permission denied"},
        {"/x/gone", std::nullopt, ReportOutcome::missingSource, std::nullopt},
        {"/x/Folder/", "/Out/Folder", ReportOutcome::completed, std::nullopt},
    };
    // The trailing-slash source is keyed differently from its report's exact text: no choice.
    const std::map<std::string, ConflictResolution> choices = {
        {"/x/a.txt", ConflictResolution::keepBoth},
        {"/x/b.txt", ConflictResolution::skip},
        {"/x/c.txt", ConflictResolution::replace},
        {"/x/Folder", ConflictResolution::replace},
    };
    // Only the entry's own destination is tidied, from "/Out/ " to "/Out". The paths of the items
    // stay as reported, so item-5 keeps its trailing slash.
    const Entry made =
        makeEntry(FileOpKind::move, "/Out/ ", Date{10}, Date{20}, reports, choices, "ENTRY", countingIDs());
    // The choice is recorded whatever the outcome was: the skipped and the failed item carry
    // theirs just as the completed one does.
    const Entry expected{
        "ENTRY",
        OperationKind::move,
        "/Out",
        Date{10},
        Date{20},
        {
            {"item-1", "/x/a.txt", "/Out/a 2.txt", Outcome::completed, ConflictChoice::keepBoth,
             std::nullopt},
            {"item-2", "/x/b.txt", "/Out/b.txt", Outcome::skippedByUser, ConflictChoice::skip, std::nullopt},
            {"item-3", "/x/c.txt", "/Out/c.txt", Outcome::failed, ConflictChoice::replace,
             "Permission denied"},
            {"item-4", "/x/gone", std::nullopt, Outcome::missingSource, std::nullopt, std::nullopt},
            {"item-5", "/x/Folder/", "/Out/Folder", Outcome::completed, std::nullopt, std::nullopt},
        }};
    EXPECT_EQ(made, expected);
}

TEST(ActivityHistory, MakeEntryNormalisesTheDestinationAndMakesFreshIDs) {
    // White space has to go before the slashes, since a slash followed by a space is not yet at
    // the end: "/Users/a/Out/ " first loses the space and then the slash. A path of slashes alone
    // shrinks to "/" and never to nothing.
    const std::pair<const char*, const char*> destinations[] = {
        {"/Users/a/Out/ ", "/Users/a/Out"}, {"/", "/"}, {"///", "/"}, {"\n/d//\t", "/d"}};
    for (const auto& [given, stored] : destinations) {
        const Entry made = makeEntry(FileOpKind::copy, given, Date{}, Date{}, {}, {}, "E");
        EXPECT_EQ(made.destination, stored) << given;
        EXPECT_EQ(made.kind, OperationKind::copy);
        EXPECT_TRUE(made.items.empty());
    }
    const std::vector<Report> reports = {{"/a", "/d/a", ReportOutcome::completed, std::nullopt},
                                         {"/b", "/d/b", ReportOutcome::completed, std::nullopt}};
    // No id maker is passed here, so the ids come from the default one.
    const Entry made = makeEntry(FileOpKind::copy, "/d", Date{}, Date{}, reports, {}, "E");
    ASSERT_EQ(made.items.size(), 2u);
    // 36 characters is the length of a UUID in its usual text form, 32 hexadecimal digits and four
    // hyphens.
    EXPECT_EQ(made.items[0].id.size(), 36u);
    EXPECT_NE(made.items[0].id, made.items[1].id);
}

TEST(ActivityHistory, ImageToolsEntryRecordsTheFirstOutputsFolder) {
    // A run without any reports gives no entry at all, rather than an empty one.
    EXPECT_EQ(imageToolsEntry({}, Date{1}, Date{2}, "E", countingIDs()), std::nullopt);
    // The two images went to different folders. The entry can name only one and takes that of the
    // first, /Out/One, while the second item still shows its own full path.
    const auto made = imageToolsEntry({{"/p/a.heic", "/Out/One/a.jpg", true, std::nullopt},
                                       {"/p/b.heic", "/Elsewhere/b.jpg", true, std::nullopt}},
                                      Date{1}, Date{2}, "E", countingIDs());
    ASSERT_TRUE(made);
    const Entry expected{
        "E",
        OperationKind::copy,
        "/Out/One",
        Date{1},
        Date{2},
        {{"item-1", "/p/a.heic", "/Out/One/a.jpg", Outcome::completed, std::nullopt, std::nullopt},
         {"item-2", "/p/b.heic", "/Elsewhere/b.jpg", Outcome::completed, std::nullopt, std::nullopt}}};
    EXPECT_EQ(*made, expected);
    // The parent of a file directly below the root is "/", not an empty text.
    EXPECT_EQ(imageToolsEntry({{"/p/a.png", "/a.jpg", true, std::nullopt}}, Date{}, Date{}, "E")->destination,
              "/");
}

// Like every other job's, an image run's entry holds its failures with their reasons, also when
// nothing was written.
TEST(ActivityHistory, ImageToolsEntryRecordsFailuresBesideTheWrittenImages) {
    const std::string damaged = "The image file is damaged.";
    // The first report is a failure, so the folder of the first report and that of the first
    // written image differ: /p and /q.
    const auto some = imageToolsEntry({{"/p/cut.png", "/p/cut-1920.png", false, damaged},
                                       {"/q/a.jpg", "/q/a-1920.jpg", true, std::nullopt},
                                       {"/p/b.jpg", "/p/b-1920.jpg", false, damaged}},
                                      Date{1}, Date{2}, "E", countingIDs());
    ASSERT_TRUE(some);
    // The first image that was really written decides the folder, even when failures come before
    // it.
    EXPECT_EQ(some->destination, "/q");
    // The items keep the order of the reports, and a failed one still names the file it was meant
    // to write.
    EXPECT_EQ(some->items,
              (std::vector<Item>{
                  {"item-1", "/p/cut.png", "/p/cut-1920.png", Outcome::failed, std::nullopt, damaged},
                  {"item-2", "/q/a.jpg", "/q/a-1920.jpg", Outcome::completed, std::nullopt, std::nullopt},
                  {"item-3", "/p/b.jpg", "/p/b-1920.jpg", Outcome::failed, std::nullopt, damaged}}));
    EXPECT_EQ(some->resultLine(), "1 completed | 2 failed");

    const auto none = imageToolsEntry({{"/p/cut.png", "/p/cut-1920.png", false, damaged}}, Date{1}, Date{2},
                                      "F", countingIDs());
    ASSERT_TRUE(none);
    // With nothing written, the folder the first output was meant for is used instead.
    EXPECT_EQ(none->destination, "/p");
    EXPECT_EQ(none->resultLine(), "0 completed | 1 failed");
}

TEST(ActivityHistory, RecordingPutsTheNewEntryFirstOnceAndCutsToTheLimit) {
    const std::vector<Entry> list = {entry(OperationKind::copy, {}, "A"), entry(OperationKind::copy, {}, "B"),
                                     entry(OperationKind::copy, {}, "C")};
    // The old B is a copy and this one a move, so the comparison below shows which of the two was
    // kept.
    Entry newB = entry(OperationKind::move, {}, "B");
    // The old B is taken out and the new one goes to the front; the others keep their order, so A,
    // B, C becomes B, A, C.
    const auto replaced = recording(newB, list, maxEntries);
    ASSERT_EQ(replaced.size(), 3u);
    EXPECT_EQ(replaced[0], newB);
    EXPECT_EQ(replaced[1].id, "A");
    EXPECT_EQ(replaced[2].id, "C");

    std::vector<Entry> full;
    for (int i = 0; i < 100; ++i)
        full.push_back(entry(OperationKind::copy, {}, "old-" + std::to_string(i)));
    // A hundred old entries and a new one are one too many, so old-99 falls off the end and old-98
    // becomes the last.
    const auto cut = recording(entry(OperationKind::copy, {}, "new"), full, maxEntries);
    ASSERT_EQ(cut.size(), 100u);
    EXPECT_EQ(cut.front().id, "new");
    EXPECT_EQ(cut[1].id, "old-0");
    EXPECT_EQ(cut.back().id, "old-98");

    // The limit applies to the new entry as well: with a limit of 0 not even that one is kept.
    EXPECT_TRUE(recording(newB, list, 0).empty());
    EXPECT_EQ(recording(newB, {}, 1), std::vector<Entry>{newB});
}

TEST(ActivityHistory, RetryTakesWhatWasSkippedMissingCancelledOrFailed) {
    // One item for each outcome, and /b a second time with another one.
    const Entry mixed = entry(OperationKind::copy, {
                                                       item("/a", "/d/a", Outcome::completed),
                                                       item("/b", "/d/b", Outcome::skippedByUser),
                                                       item("/c", std::nullopt, Outcome::skippedNoOp),
                                                       item("/d", "/d/d", Outcome::skippedSelf),
                                                       item("/e", std::nullopt, Outcome::rejectedIntoSelf),
                                                       item("/f", std::nullopt, Outcome::missingSource),
                                                       item("/g", "/d/g", Outcome::cancelled),
                                                       item("/h", "/d/h", Outcome::failed),
                                                       item("/b", "/d/b", Outcome::failed),
                                                   });
    // Of the skipped items only those the user skipped are taken; no-op, same-file and into-itself
    // items are left out. The order of the items is kept and duplicates stay, so /b appears twice.
    EXPECT_EQ(retryableSources(mixed), (std::vector<std::string>{"/b", "/f", "/g", "/h", "/b"}));
    const Entry done = entry(OperationKind::move, {item("/a", "/d/a", Outcome::completed),
                                                   item("/c", std::nullopt, Outcome::skippedNoOp)});
    EXPECT_TRUE(retryableSources(done).empty());
}

TEST(ActivityHistory, CopyUndoTrashesNewCopiesButNeverWhatReplacedAFile) {
    const Entry copy =
        entry(OperationKind::copy, {
                                       item("/s/a", "/d/a", Outcome::completed),
                                       item("/s/b", "/d/b 2", Outcome::completed, ConflictChoice::keepBoth),
                                       item("/s/c", "/d/c", Outcome::completed, ConflictChoice::replace),
                                       item("/s/e", "/d/e", Outcome::failed, std::nullopt, "No space left"),
                                       item("/s/f", "/d/f", Outcome::completed),
                                   });
    // /d/f is missing although its copy completed, as if it had been deleted since, so it gets no
    // step. /d/e exists but its copy failed, so it must be left alone. That the sources still
    // exist does not stop the undo of a copy.
    FakeDisk disk{{"/s/a", "/s/b", "/s/c", "/d/a", "/d/b 2", "/d/c", "/d/e"}, {}};
    EXPECT_EQ(conservativeUndoPlan(copy, disk.predicate()),
              (std::vector<UndoStep>{{UndoAction::trashCreatedCopy, "/d/a", std::nullopt},
                                     {UndoAction::trashCreatedCopy, "/d/b 2", std::nullopt}}));
    // The replaced and the failed items are not even looked at; a copy never asks about its source.
    EXPECT_EQ(disk.asked, (std::vector<std::string>{"/d/a", "/d/b 2", "/d/f"}));
}

TEST(ActivityHistory, MoveUndoMovesBackOnlyWhenTheOldPlaceIsFree) {
    // An empty list of questions means that the item is ruled out by its record alone, before the
    // disk is asked.
    struct Case {
        const char* name;
        Item item;
        std::set<std::string> present;
        std::vector<UndoStep> steps;
        std::vector<std::string> asked;
    };
    // The destination is asked about first, and the old place only if the destination is still
    // there. That is why the case with the vanished destination has one question and the case with
    // the taken source path has two. For the item kept beside another file, only "/d/a 2" matters:
    // it goes back under its old name /s/a, and the /d/a next to it is never looked at.
    const Case cases[] = {
        {"destination there, source free",
         item("/s/a", "/d/a", Outcome::completed),
         {"/d/a"},
         {{UndoAction::moveBack, "/d/a", "/s/a"}},
         {"/d/a", "/s/a"}},
        {"kept beside an existing file",
         item("/s/a", "/d/a 2", Outcome::completed, ConflictChoice::keepBoth),
         {"/d/a 2", "/d/a"},
         {{UndoAction::moveBack, "/d/a 2", "/s/a"}},
         {"/d/a 2", "/s/a"}},
        {"destination gone since", item("/s/a", "/d/a", Outcome::completed), {}, {}, {"/d/a"}},
        {"source path taken since",
         item("/s/a", "/d/a", Outcome::completed),
         {"/d/a", "/s/a"},
         {},
         {"/d/a", "/s/a"}},
        {"replaced a file",
         item("/s/a", "/d/a", Outcome::completed, ConflictChoice::replace),
         {"/d/a"},
         {},
         {}},
        {"no destination", item("/s/a", std::nullopt, Outcome::completed), {"/s/a"}, {}, {}},
        {"skipped by the user",
         item("/s/a", "/d/a", Outcome::skippedByUser, ConflictChoice::skip),
         {"/d/a"},
         {},
         {}},
        {"cancelled", item("/s/a", "/d/a", Outcome::cancelled), {"/d/a"}, {}, {}},
        {"failed", item("/s/a", "/d/a", Outcome::failed), {"/d/a"}, {}, {}},
        {"no-op", item("/d/a", std::nullopt, Outcome::skippedNoOp), {"/d/a"}, {}, {}},
        {"same file", item("/d/a", "/d/a", Outcome::skippedSelf), {"/d/a"}, {}, {}},
    };
    for (const auto& c : cases) {
        FakeDisk disk{c.present, {}};
        EXPECT_EQ(conservativeUndoPlan(entry(OperationKind::move, {c.item}), disk.predicate()), c.steps)
            << c.name;
        EXPECT_EQ(disk.asked, c.asked) << c.name;
        // A new disk, so that the questions of canUndo() are not mixed with those of the plan.
        // With a single item both must ask exactly the same.
        FakeDisk again{c.present, {}};
        EXPECT_EQ(canUndo(entry(OperationKind::move, {c.item}), again.predicate()), !c.steps.empty())
            << c.name;
        EXPECT_EQ(again.asked, c.asked) << c.name;
    }
}

TEST(ActivityHistory, CanUndoAsksOnlyUntilTheFirstItemWithAStep) {
    // The first item failed and is therefore never asked about in any of the cases below.
    const Entry moved = entry(OperationKind::move, {
                                                       item("/s/a", "/d/a", Outcome::failed),
                                                       item("/s/b", "/d/b", Outcome::completed),
                                                       item("/s/c", "/d/c", Outcome::completed),
                                                       item("/s/d", "/d/d", Outcome::completed),
                                                       item("/s/e", "/d/e", Outcome::completed),
                                                   });
    struct Case {
        const char* name;
        OperationKind kind;
        std::set<std::string> present;
        bool undoable;
        std::vector<std::string> asked;
    };
    // In the second case /d/b is gone, /d/c is there but /s/c is taken, and /d/d is there with
    // /s/d free, which settles it: /d/e is not asked about. In the last case all four completed
    // items are tried, each with one question, since every destination is missing.
    const Case cases[] = {
        {"the first moved item answers", OperationKind::move, {"/d/b", "/d/c"}, true, {"/d/b", "/s/b"}},
        {"gone and taken places are passed over",
         OperationKind::move,
         {"/d/c", "/s/c", "/d/d"},
         true,
         {"/d/b", "/d/c", "/s/c", "/d/d", "/s/d"}},
        {"a copy never asks about its source", OperationKind::copy, {"/d/c"}, true, {"/d/b", "/d/c"}},
        {"nothing to undo asks about every item",
         OperationKind::move,
         {},
         false,
         {"/d/b", "/d/c", "/d/d", "/d/e"}},
    };
    for (const auto& c : cases) {
        Entry job = moved;
        // The same items serve as a copy or a move; only the kind decides whether the old place is
        // looked at.
        job.kind = c.kind;
        FakeDisk disk{c.present, {}};
        EXPECT_EQ(canUndo(job, disk.predicate()), c.undoable) << c.name;
        EXPECT_EQ(disk.asked, c.asked) << c.name;
        FakeDisk planned{c.present, {}};
        // The plan goes through all the items while canUndo() may stop early, yet both must agree
        // on whether there is anything to undo.
        EXPECT_EQ(!conservativeUndoPlan(job, planned.predicate()).empty(), c.undoable) << c.name;
    }
}

TEST(ActivityHistory, CountsAndResultLine) {
    struct Case {
        std::vector<Outcome> outcomes;
        const char* line;
    };
    // The completed count is shown even when it is 0, the others only when they are not, in the
    // fixed order completed, failed, skipped, cancelled. In the last case the 4 skipped are the
    // no-op, the missing source, the one rejected into itself and the same file; the cancelled one
    // is counted apart.
    const Case cases[] = {
        {{Outcome::completed, Outcome::completed, Outcome::skippedByUser}, "2 completed | 1 skipped"},
        {{Outcome::failed, Outcome::failed, Outcome::failed}, "0 completed | 3 failed"},
        {{}, "0 completed"},
        {{Outcome::cancelled, Outcome::skippedNoOp, Outcome::failed, Outcome::completed,
          Outcome::missingSource, Outcome::rejectedIntoSelf, Outcome::skippedSelf},
         "1 completed | 1 failed | 4 skipped | 1 cancelled"},
    };
    for (const auto& c : cases) {
        std::vector<Item> items;
        for (Outcome o : c.outcomes)
            items.push_back(item("/s", "/d/s", o));
        EXPECT_EQ(entry(OperationKind::copy, items).resultLine(), c.line);
    }
    const Entry mixed =
        entry(OperationKind::copy,
              {item("/a", "/d/a", Outcome::completed), item("/b", "/d/b", Outcome::skippedSelf),
               item("/c", "/d/c", Outcome::cancelled), item("/e", "/d/e", Outcome::cancelled)});
    // The four counts do not overlap: one completed, one skipped and two cancelled make up the
    // four items.
    EXPECT_EQ(mixed.completedCount(), 1);
    EXPECT_EQ(mixed.skippedCount(), 1);
    EXPECT_EQ(mixed.cancelledCount(), 2);
    EXPECT_EQ(mixed.failedCount(), 0);
}

TEST(ActivityHistory, JsonUsesFieldNamesRawTextsAndLeavesOutAbsentFields) {
    // The fractions .25 and .5 are exact in binary, so the dates can be compared for equality
    // after the way through text.
    const Entry original{
        "E1",
        OperationKind::move,
        "/Users/a/Out",
        Date{760000000.25},
        Date{760000012.5},
        {
            {"I1", "/x/a", "/Users/a/Out/a 2", Outcome::completed, ConflictChoice::keepBoth, std::nullopt},
            {"I2", "/x/b", std::nullopt, Outcome::failed, std::nullopt, "Disk full\nreally"},
        }};
    const nlohmann::json json = toJSON(original);
    EXPECT_EQ(json["kind"], "move");
    EXPECT_EQ(json["startedAt"], 760000000.25);
    EXPECT_EQ(json["items"][0]["conflictChoice"], "keepBoth");
    // A value that is not there leaves out its key; it is not written as null.
    EXPECT_FALSE(json["items"][0].contains("error"));
    EXPECT_FALSE(json["items"][1].contains("destination"));
    EXPECT_FALSE(json["items"][1].contains("conflictChoice"));
    EXPECT_EQ(json["items"][1]["outcome"], "failed");
    // An empty list of folders and a flag that is off are left out too, so only an entry that
    // needs these keys carries them.
    EXPECT_FALSE(json.contains("createdFolders"));
    EXPECT_FALSE(json.contains("keepsLinkTargets"));
    // Goes through real text rather than handing over the document in memory, so escaping, here of
    // the newline in the error, is covered as well.
    EXPECT_EQ(entryFromJSON(nlohmann::json::parse(json.dump())), original);

    Entry tidied = original;
    tidied.createdFolders = {"/Users/a/Out/Images", "/Users/a/Out/Other"};
    tidied.keepsLinkTargets = true;
    const nlohmann::json tidiedJSON = toJSON(tidied);
    EXPECT_EQ(tidiedJSON["createdFolders"],
              nlohmann::json::parse(R"(["/Users/a/Out/Images","/Users/a/Out/Other"])"));
    EXPECT_EQ(tidiedJSON["keepsLinkTargets"], true);
    EXPECT_EQ(entryFromJSON(nlohmann::json::parse(tidiedJSON.dump())), tidied);

    const UndoStep back{UndoAction::moveBack, "/d/a", "/s/a"};
    const UndoStep trash{UndoAction::trashCreatedCopy, "/d/b", std::nullopt};
    // For a step back, source is where the file is now and destination is where it came from, the
    // reverse of the item's own fields.
    EXPECT_EQ(toJSON(back),
              nlohmann::json::parse(R"({"action":"moveBack","source":"/d/a","destination":"/s/a"})"));
    EXPECT_EQ(toJSON(trash), nlohmann::json::parse(R"({"action":"trashCreatedCopy","source":"/d/b"})"));
    EXPECT_EQ(undoStepFromJSON(toJSON(back)), back);
    EXPECT_EQ(undoStepFromJSON(toJSON(trash)), trash);
}

TEST(ActivityHistory, DecodingRejectsAnyMalformedRecord) {
    // A sound record that differs from the broken ones below only in details, so that their
    // rejection cannot be put down to the common frame.
    const std::string valid =
        R"({"id":"E","kind":"copy","destination":"\/d","startedAt":1,"finishedAt":2,)"
        R"("items":[{"id":"I","source":"\/s","outcome":"completed","destination":null}]})";
    // Gives the entry, or nothing when any part of the text cannot be read.
    const auto decodeEntry = [](const std::string& text) {
        return JsonCoding::decode(text, [](const nlohmann::json& object) { return entryFromJSON(object); });
    };
    const auto decoded = decodeEntry(valid);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->destination, "/d");
    EXPECT_EQ(decoded->items.at(0).source, "/s");
    EXPECT_EQ(decoded->items.at(0).destination, std::nullopt); // null reads as absent

    // Each text has one thing wrong: a missing key, an unknown word, a value of the wrong type, an
    // item without an id, or an array in place of the object. A single bad item costs the whole
    // entry. An unknown conflict choice is an error as well, and is not read as if none had been
    // made.
    const char* broken[] = {
        R"({"id":"E","kind":"copy","destination":"/d","startedAt":1,"finishedAt":2})",
        R"({"id":"E","kind":"rename","destination":"/d","startedAt":1,"finishedAt":2,"items":[]})",
        R"({"id":"E","kind":"copy","destination":"/d","startedAt":"today","finishedAt":2,"items":[]})",
        R"({"id":"E","kind":"copy","destination":7,"startedAt":1,"finishedAt":2,"items":[]})",
        R"({"id":"E","kind":"copy","destination":"/d","startedAt":1,"finishedAt":2,"items":{}})",
        R"({"id":"E","kind":"copy","destination":"/d","startedAt":1,"finishedAt":2,)"
        R"("items":[{"id":"I","source":"/s","outcome":"vanished"}]})",
        R"({"id":"E","kind":"copy","destination":"/d","startedAt":1,"finishedAt":2,)"
        R"("items":[{"id":"I","source":"/s","outcome":"completed","conflictChoice":"merge"}]})",
        R"({"id":"E","kind":"copy","destination":"/d","startedAt":1,"finishedAt":2,)"
        R"("items":[{"source":"/s","outcome":"completed"}]})",
        R"(["not", "an", "entry"])",
        // Kept bytes must be whole and be a text.
        R"({"id":"E","kind":"copy","destination":"/d","destinationBytes":"/d%F","startedAt":1,"finishedAt":2,)"
        R"("items":[]})",
        R"({"id":"E","kind":"copy","destination":"/d","startedAt":1,"finishedAt":2,)"
        R"("items":[{"id":"I","source":"/s","sourceBytes":"/s%ZZ","outcome":"completed"}]})",
        R"({"id":"E","kind":"copy","destination":"/d","startedAt":1,"finishedAt":2,)"
        R"("items":[{"id":"I","source":"/s","sourceBytes":47,"outcome":"completed"}]})",
        R"({"id":"E","kind":"copy","destination":"/d","startedAt":1,"finishedAt":2,"items":[],)"
        R"("createdFolders":"/d/Images"})",
        R"({"id":"E","kind":"copy","destination":"/d","startedAt":1,"finishedAt":2,"items":[],)"
        R"("createdFolders":["/d/Images",3]})",
    };
    for (const char* text : broken)
        EXPECT_EQ(decodeEntry(text), std::nullopt) << text;
}

TEST(ActivityHistory, TextsThatAreNotUTF8KeepTheirBytesThroughJSON) {
    // The valid text must stay first, because the check at the end of the loop tells it by its
    // position. The length 9 in the last one counts the six characters of /a/nul, the NUL, the
    // byte FE and the literal's own closing NUL; without a length the text would stop at the first
    // NUL.
    const std::vector<std::string> texts = {
        "/plain/na\xC3\xAFve.txt", // UTF-8: written once, as it is
        "/a/bad\xFF.txt",
        "/a/cut\xC3",  // a sequence cut short
        "/a/100%\xE9", // the escape character itself among them
        "/a/tab\t\x80\x7F",
        std::string("/a/nul\0\xFE", 9),
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        // The text goes into the item's id, source, destination and error, and then into the
        // folder and the list of created folders, so each of these places has to keep the bytes.
        Entry e = entry(OperationKind::move, {item(text, text + "/x", Outcome::failed, std::nullopt, text)});
        e.destination = text;
        e.createdFolders = {"/ok", text};
        // dump() throws on a string that is not valid UTF-8, so getting past this line already
        // shows that toJSON() left no raw bytes in the document.
        const std::string dumped = toJSON(e).dump();
        const Entry back = entryFromJSON(nlohmann::json::parse(dumped));
        EXPECT_EQ(back, e);
        // Compares addresses, which works only because the loop variable is a reference into the
        // list and not a copy.
        const bool valid = &text == &texts.front();
        // The extra keys end in "Bytes", a word none of the texts contains, so finding it shows
        // that an escaped form was written. The valid text must do without one.
        EXPECT_EQ(dumped.find("Bytes") == std::string::npos, valid) << dumped;
    }
}

// The history is written through its own writer for speed; it must give the document writer's
// text exactly, or older files and other readers would see another history.
TEST(ActivityHistory, AnEntryIsEncodedByteForByteAsTheDocumentWriterWritesIt) {
    const auto texts = testing::jsonWriterTexts();
    std::vector<Item> items;
    // Each text is used in three items: one with the optional fields absent, one with the choice
    // and the error filled in, and one with a link text. Together they take the encoder through
    // both the present and the absent form of these fields.
    for (const auto& text : texts) {
        items.push_back(
            Item{"id-" + text, text, std::nullopt, Outcome::completed, std::nullopt, std::nullopt});
        items.push_back(Item{"i", text, text + "/to", Outcome::failed, ConflictChoice::keepBoth, text});
        Item linked{"j", "/s", "/d", Outcome::completed, ConflictChoice::replace, std::nullopt};
        linked.linkText = text;
        items.push_back(linked);
    }
    // The id contains a quote and the folder contains the very text of an empty items list, so an
    // encoder that found its place by searching its own output would be caught out.
    Entry full{"E\"1", OperationKind::move, "/out/\"items\":[]", Date{760000000.25}, Date{760000012.5},
               items};
    full.createdFolders = {"/made", "/made/\xFF"};
    full.keepsLinkTargets = true;
    // Besides the full entry, one without items and one with a single item, where the brackets and
    // commas between items are easiest to get wrong. Taking the front item needs at least one text
    // in the list.
    const std::vector<Entry> entries = {
        full,
        entry(OperationKind::copy, {}),
        entry(OperationKind::trash, {items.front()}),
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.destination);
        // Compares the texts themselves and not the parsed values, so the order of the keys, the
        // form of the numbers and the escapes must all agree.
        EXPECT_EQ(encoded(e), toJSON(e).dump());
    }
}

TEST(ActivityHistory, AnOlderFileReadsAsBeforeAndANewerEntryReadsForAnOlderReader) {
    // Written before names kept their bytes: no escapes, no created folders.
    const auto old = entryFromJSON(nlohmann::json::parse(
        R"({"id":"E","kind":"move","destination":"/t","startedAt":1,"finishedAt":2,)"
        R"("items":[{"id":"I","source":"/t/a\ufffd.txt","destination":"/t/Other/a\ufffd.txt","outcome":"completed"}]})"));
    // Without a key for the bytes, the replacement character is taken as part of the name as it
    // stands; the byte it once replaced cannot be recovered.
    EXPECT_EQ(old.items.at(0).source, "/t/a\xEF\xBF\xBD.txt");
    // Keys missing from an older file read as their empty values and do not make the entry
    // malformed.
    EXPECT_TRUE(old.createdFolders.empty());
    EXPECT_FALSE(old.keepsLinkTargets);

    // The keys an older reader knows are still there, as texts.
    Entry e = entry(OperationKind::move, {item("/t/a\xFF.txt", "/t/Other/a\xFF.txt", Outcome::completed)});
    const nlohmann::json json = toJSON(e);
    // The plain key always holds valid text, with U+FFFD in place of the byte FF, while the exact
    // name stands beside it as %FF under a key that an older reader can pass over.
    EXPECT_EQ(json["items"][0]["source"], "/t/a\xEF\xBF\xBD.txt");
    EXPECT_EQ(json["items"][0]["destination"], "/t/Other/a\xEF\xBF\xBD.txt");
    EXPECT_EQ(json["items"][0]["destinationBytes"], "/t/Other/a%FF.txt");
}

TEST(ActivityHistory, SummaryListsEveryItemWithItsConflictAndError) {
    // The errors of the last two items differ on purpose: an empty one is left out of the summary,
    // while a single space is still shown in its brackets.
    const Entry e{
        "E",
        OperationKind::copy,
        "/Out",
        Date{1},
        Date{2},
        {
            {"1", "/s/a", "/Out/a 2", Outcome::completed, ConflictChoice::keepBoth, std::nullopt},
            {"2", "/s/b", "/Out/b", Outcome::failed, ConflictChoice::replace, "Disk full\nsecond line"},
            {"3", "/s/c", std::nullopt, Outcome::missingSource, std::nullopt, ""},
            {"4", "/s/d", "/Out/d", Outcome::skippedByUser, ConflictChoice::skip, " "},
        }};
    // A formatter that depends on neither language nor time zone, so the whole summary can be
    // compared as one text.
    const DateFormatter fixed = [](Date date) {
        return "T" + std::to_string(static_cast<int>(date.secondsSince2001));
    };
    // The result counts the missing item among the skipped, hence 2, though its own line says
    // Missing. That line has no arrow because there is no destination, and the line break inside
    // an error is passed on unchanged.
    EXPECT_EQ(summary(e, fixed),
              "Copy to /Out\n"
              "Started: T1\n"
              "Finished: T2\n"
              "Result: 1 completed | 1 failed | 2 skipped\n"
              "\n"
              "Items:\n"
              "- Completed: /s/a -> /Out/a 2 [Conflict: Keep Both]\n"
              "- Failed: /s/b -> /Out/b [Conflict: Replace] [Error: Disk full\nsecond line]\n"
              "- Missing: /s/c\n"
              "- Skipped: /s/d -> /Out/d [Conflict: Skip] [Error:  ]");
    const Entry empty{"E", OperationKind::move, "/", Date{1}, Date{2}, {}};
    // The heading stays even without items, and the text ends there with no closing newline.
    EXPECT_EQ(summary(empty, fixed), "Move to /\nStarted: T1\nFinished: T2\nResult: 0 completed\n\nItems:");
}

TEST(ActivityHistory, DefaultDatesAreMediumDateAndShortTime) {
    setenv("TZ", "UTC", 1); // before the first use of the local zone, which is then kept
    // 2025-03-01 09:15:30 UTC
    const Date date = Date::fromUnix(1740820530);
    const std::string utc = mediumShortDateText(date, "UTC");
    // The parts are looked for one by one, which leaves open what stands between them.
    EXPECT_NE(utc.find("Mar 1, 2025"), std::string::npos) << utc;
    EXPECT_NE(utc.find("9:15"), std::string::npos) << utc;
    EXPECT_NE(utc.find("AM"), std::string::npos) << utc;
    EXPECT_EQ(utc.find(":30"), std::string::npos) << utc; // short time: no seconds
    const std::string tokyo = mediumShortDateText(date, "Asia/Tokyo");
    // Tokyo is nine hours ahead of UTC, so 09:15 becomes 18:15, shown as 6:15 PM. The zone passed
    // in must therefore win over the one set for the process.
    EXPECT_NE(tokyo.find("6:15"), std::string::npos) << tokyo;
    EXPECT_NE(tokyo.find("PM"), std::string::npos) << tokyo;

    // Without a formatter the summary uses this one, in the local zone.
    const Entry e{"E", OperationKind::copy, "/d", date, date, {}};
    // Equal to the UTC text only because the local zone was set to UTC at the start of the test.
    EXPECT_NE(summary(e).find("Started: " + utc + "\n"), std::string::npos) << summary(e);
}

} // namespace
} // namespace veltrip
