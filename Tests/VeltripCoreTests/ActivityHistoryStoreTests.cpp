/*
 * Drives the stored activity history from outside: a test records, saves or loads entries and
 * compares the returned list with a later load and often with the raw bytes of the file. The
 * helpers build entries that depend on their id alone, so a whole expected list can be written
 * down as a few ids. The fixture finds the history file, the files set aside beside it and the log
 * through the same path functions the product code offers. Later tests damage or block the file,
 * and the last two write to it from several threads and processes at once.
 */
#include "VeltripCore/History/ActivityHistoryStore.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"

#include "VeltripPlatform/FileWrite.h"

#include "ProgramPaths.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <thread>

namespace veltrip {
namespace {

using ActivityHistory::Entry;
using ActivityHistory::Item;
using ActivityHistory::Outcome;

// All but the fixed kind, folder and dates comes from the id, so two calls with the same id
// compare equal. entry("A") holds one completed item "A-item" from /s/A to /d/A; that single
// completed item is why shownResult() starts with "1 completed" further down.
Entry entry(const std::string& id) {
    return Entry{
        id,
        ActivityHistory::OperationKind::copy,
        "/d",
        Date{1000},
        Date{1010},
        {Item{id + "-item", "/s/" + id, "/d/" + id, Outcome::completed, std::nullopt, std::nullopt}}};
}

// Keeps the order of the list, so a comparison of ids checks the newest-first order as well as
// which entries are there.
std::vector<std::string> idsOf(const std::vector<Entry>& entries) {
    std::vector<std::string> ids;
    for (const auto& e : entries)
        ids.push_back(e.id);
    return ids;
}

// record() hands its entries out behind pointers; they are copied here so that the list compares
// by value with what load() returns. No element may be null.
std::vector<Entry> entriesOf(const ActivityHistoryStore::Recorded& recorded) {
    std::vector<Entry> entries;
    for (const auto& e : recorded.entries)
        entries.push_back(*e);
    return entries;
}

// dump() without an indent gives compact text, so the result can be compared byte for byte with
// the file the store writes. The order of the list is kept, and an empty list gives "[]".
std::string fileOf(const std::vector<Entry>& entries) {
    nlohmann::json document = nlohmann::json::array();
    for (const auto& e : entries)
        document.push_back(ActivityHistory::toJSON(e));
    return document.dump();
}

class ActivityHistoryStoreTest : public testing::TempHome {
protected:
    std::string historyPath() const { return SharedPaths::appSupportDir() + "/activity-history.json"; }

    // Gives bare file names, so callers put the support folder in front before they read one. The
    // history file itself is not among them, since its name lacks the longer prefix.
    std::vector<std::string> setAsideFiles() const {
        std::vector<std::string> found;
        for (const auto& name : listFolder(SharedPaths::appSupportDir())) {
            // With a start of 0, rfind can match only at the beginning of the name, which makes
            // this a prefix test.
            if (name.rfind("activity-history.json.unreadable-", 0) == 0)
                found.push_back(name);
        }
        return found;
    }

    // Splits at newlines. "a\nb\n" gives two lines, since a closing newline starts no further one,
    // while a blank line in the middle would count.
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        std::string text = readFile(VTLog::logFilePath());
        std::size_t start = 0;
        while (start < text.size()) {
            const auto end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            // Without a newline left, end is npos and adding 1 would wrap to 0 and read the text
            // again from its beginning, so the scan jumps to the end instead.
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }
};

TEST_F(ActivityHistoryStoreTest, LivesInTheSupportFolderAndTouchesNothingUntilUsed) {
    EXPECT_EQ(ActivityHistoryStore::defaultPath(), historyPath());
    ActivityHistoryStore store(ActivityHistoryStore::defaultPath());
    // Neither making a store nor loading from one may create the folder, hence the same check
    // again after load().
    EXPECT_FALSE(exists(SharedPaths::appSupportDir()));
    EXPECT_TRUE(store.load().empty());
    EXPECT_FALSE(exists(SharedPaths::appSupportDir()));
}

TEST_F(ActivityHistoryStoreTest, FirstRecordCreatesTheFolderAndFile) {
    ActivityHistoryStore store(historyPath());
    const auto returned = entriesOf(store.record(entry("A")));
    EXPECT_EQ(returned, std::vector<Entry>{entry("A")});
    ASSERT_TRUE(exists(historyPath()));
    EXPECT_EQ(store.load(), returned);
    // A leading bracket shows that the document is a bare array, with no object around it.
    EXPECT_EQ(readFile(historyPath()).front(), '[');
    EXPECT_EQ(readFile(historyPath()).find('\n'), std::string::npos); // compact
}

TEST_F(ActivityHistoryStoreTest, RecordsNewestFirstAndReplacesAnEntryWithTheSameID) {
    ActivityHistoryStore store(historyPath());
    store.record(entry("A"));
    store.record(entry("B"));
    store.record(entry("C"));
    // The same id with another kind, so that the front entry can be told from the one it replaces.
    // Before this the list is C, B, A; afterwards it is A, C, B, with the old A gone from the end.
    Entry newerA = entry("A");
    newerA.kind = ActivityHistory::OperationKind::move;
    const auto returned = entriesOf(store.record(newerA));
    EXPECT_EQ(idsOf(returned), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(returned.front(), newerA);
    EXPECT_EQ(store.load(), returned);
}

TEST_F(ActivityHistoryStoreTest, WritesTheWholeListAsOneArrayAndRereadsAFileReplacedByAnotherWriter) {
    ActivityHistoryStore store(historyPath());
    store.record(entry("A"));
    store.record(entry("B"));
    EXPECT_EQ(readFile(historyPath()), fileOf({entry("B"), entry("A")}));

    // Another writer replaces the file the way the store itself does.
    writeFile(historyPath() + ".other", fileOf({entry("C")}));
    // The rename puts a different file under the same path while the store has already written A
    // and B there. Had the store added D to a list it remembered, A and B would come back with it;
    // the result D, C shows that it read the file again.
    ASSERT_EQ(::rename((historyPath() + ".other").c_str(), historyPath().c_str()), 0);
    EXPECT_EQ(idsOf(entriesOf(store.record(entry("D")))), (std::vector<std::string>{"D", "C"}));
    EXPECT_EQ(readFile(historyPath()), fileOf({entry("D"), entry("C")}));
    EXPECT_EQ(store.load(), (std::vector<Entry>{entry("D"), entry("C")}));
}

TEST_F(ActivityHistoryStoreTest, KeepsAtMostAHundredEntries) {
    std::vector<Entry> handWritten;
    // The file holds more than the limit, in the order E0 to E149. Loading keeps the first
    // hundred, E0 to E99, and so drops the oldest.
    for (int i = 0; i < 150; ++i)
        handWritten.push_back(entry("E" + std::to_string(i)));
    writeFile(historyPath(), fileOf(handWritten));
    ActivityHistoryStore store(historyPath());

    const auto loaded = store.load();
    ASSERT_EQ(loaded.size(), 100u);
    EXPECT_EQ(loaded.front().id, "E0");
    EXPECT_EQ(loaded.back().id, "E99");

    // One more entry at the front pushes the last one out: new, then E0 to E98, makes a hundred
    // again, and E99 is lost.
    const auto returned = entriesOf(store.record(entry("new")));
    ASSERT_EQ(returned.size(), 100u);
    EXPECT_EQ(returned[0].id, "new");
    EXPECT_EQ(returned[1].id, "E0");
    EXPECT_EQ(returned[99].id, "E98");
    EXPECT_EQ(store.load(), returned);
    // Counts in the file itself, because load() cuts a longer list and would hide an uncut write.
    EXPECT_EQ(nlohmann::json::parse(readFile(historyPath())).size(), 100u);

    // save() replaces the whole list rather than merging into it: the entry "new" is gone and the
    // cut applies here too.
    store.save(handWritten);
    EXPECT_EQ(store.load(), std::vector<Entry>(handWritten.begin(), handWritten.begin() + 100));
}

// An undone job stays in the history, marked, through a write and a fresh read; an entry gone from
// the history is not marked.
TEST_F(ActivityHistoryStoreTest, MarksAnEntryUndoneInPlace) {
    ActivityHistoryStore store(historyPath());
    store.record(entry("old"));
    store.record(entry("new"));
    EXPECT_TRUE(store.markUndone("old", Date{2000}));
    EXPECT_FALSE(store.markUndone("gone", Date{2000}));

    // A store made just now has nothing in memory, so what it loads must have come from the file.
    const auto entries = ActivityHistoryStore(historyPath()).load();
    // "old" stays second. Marking changes an entry where it stands, whereas record() would have
    // moved it to the front.
    EXPECT_EQ(idsOf(entries), (std::vector<std::string>{"new", "old"}));
    EXPECT_EQ(entries[0].undoneAt, std::nullopt);
    EXPECT_EQ(entries[1].undoneAt, Date{2000});
    EXPECT_EQ(entries[1].shownResult(), "1 completed | undone");
    EXPECT_EQ(entries[0].shownResult(), "1 completed");
    // The mark is the only change: the entry reads back as it was otherwise.
    Entry marked = entry("old");
    marked.undoneAt = Date{2000};
    EXPECT_EQ(entries[1], marked);
    EXPECT_EQ(store.load(), entries);
}

// An empty array is a readable history, so nothing is set aside, unlike the zero-length file in a
// later test.
TEST_F(ActivityHistoryStoreTest, AnEmptyListReadsEmptyAndTakesANewEntry) {
    writeFile(historyPath(), "[]");
    ActivityHistoryStore store(historyPath());
    EXPECT_TRUE(store.load().empty());
    EXPECT_EQ(idsOf(entriesOf(store.record(entry("A")))), std::vector<std::string>{"A"});
    EXPECT_EQ(idsOf(store.load()), std::vector<std::string>{"A"});
    EXPECT_TRUE(setAsideFiles().empty());
}

TEST_F(ActivityHistoryStoreTest, ReadsEscapedSlashes) {
    // JSON allows a slash to be written as \/ and the raw literal keeps those backslashes in the
    // file. The dates also cover a fraction and a whole number.
    writeFile(historyPath(), R"([{"id":"E","kind":"move","destination":"\/Users\/a","startedAt":1.5,)"
                             R"("finishedAt":2,"items":[]}])");
    ActivityHistoryStore store(historyPath());
    const auto loaded = store.load();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].destination, "/Users/a");
    EXPECT_EQ(loaded[0].startedAt, Date{1.5});
}

TEST_F(ActivityHistoryStoreTest, AnUndecodableFileIsSetAsideNotLost) {
    // Valid JSON with one unknown outcome text: the whole document is unusable.
    std::string original = fileOf({entry("A")});
    // 11 is the length of completed with its two quotes, so the quoted word is swapped whole and
    // the text stays valid JSON.
    original.replace(original.find("\"completed\""), 11, "\"vanished\"");
    writeFile(historyPath(), original);
    ActivityHistoryStore store(historyPath());

    EXPECT_TRUE(store.load().empty());
    EXPECT_EQ(readFile(historyPath()), original); // loading changes nothing
    EXPECT_TRUE(setAsideFiles().empty());

    // Only a write moves the unreadable file away. The new list then starts from nothing and holds
    // B alone.
    const auto returned = entriesOf(store.record(entry("B")));
    EXPECT_EQ(idsOf(returned), std::vector<std::string>{"B"});
    EXPECT_EQ(idsOf(store.load()), std::vector<std::string>{"B"});

    const auto setAside = setAsideFiles();
    ASSERT_EQ(setAside.size(), 1u);
    // regex_match must cover the whole name: a date of eight digits, T, six digits of time and Z,
    // with no number after it as long as the name is free.
    EXPECT_TRUE(
        std::regex_match(setAside[0], std::regex(R"(activity-history\.json\.unreadable-\d{8}T\d{6}Z)")))
        << setAside[0];
    EXPECT_EQ(readFile(SharedPaths::appSupportDir() + "/" + setAside[0]), original);

    const auto lines = logLines();
    // Exactly one line, so the load() calls before and after the record logged nothing.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("activity: history file unreadable, set aside as \"" +
                            SharedPaths::appSupportDir() + "/" + setAside[0] + "\""),
              std::string::npos)
        << lines[0];
}

TEST_F(ActivityHistoryStoreTest, EverySetAsideFileIsKept) {
    ActivityHistoryStore store(historyPath());
    // Text that is not JSON, JSON of the wrong kind and a file of no bytes: all three count as
    // unreadable, although a missing file is simply an empty history.
    const std::string broken[] = {"not json", "{\"an\": \"object\"}", ""};
    for (const auto& contents : broken) {
        writeFile(historyPath(), contents);
        // Each round moves the broken contents aside and leaves a good file, which the next round
        // overwrites. So one file is set aside per round.
        store.record(entry("A"));
    }
    // The same second gives numbered names rather than replacing an earlier one.
    auto setAside = setAsideFiles();
    ASSERT_EQ(setAside.size(), 3u);
    // The folder listing need not follow the order of writing, so the contents are compared as a
    // multiset, which ignores order but still counts duplicates.
    std::multiset<std::string> kept;
    for (const auto& name : setAside)
        kept.insert(readFile(SharedPaths::appSupportDir() + "/" + name));
    EXPECT_EQ(kept, std::multiset<std::string>(std::begin(broken), std::end(broken)));
    EXPECT_EQ(logLines().size(), 3u);
}

TEST_F(ActivityHistoryStoreTest, SaveAlsoSetsAsideAnUnreadableFile) {
    // A folder where the file should be cannot be read as a history either.
    ASSERT_EQ(FileWrite::makeFolders(historyPath() + "/inside").ok, true);
    ActivityHistoryStore store(historyPath());
    EXPECT_TRUE(store.load().empty());
    store.save({entry("A"), entry("B")});
    EXPECT_EQ(idsOf(store.load()), (std::vector<std::string>{"A", "B"}));
    const auto setAside = setAsideFiles();
    ASSERT_EQ(setAside.size(), 1u);
    // The folder was moved as a whole: what lay inside it is still there under the new name.
    EXPECT_TRUE(exists(SharedPaths::appSupportDir() + "/" + setAside[0] + "/inside"));
}

TEST_F(ActivityHistoryStoreTest, AFailedWriteStillReturnsTheMergedList) {
    // The support folder's place is taken by a file, so nothing can be written below it.
    writeFile(SharedPaths::appSupportDir(), "in the way");
    ActivityHistoryStore store(historyPath());
    // The caller still gets the merged list to show, with the system's reason beside it; the
    // load() below stays empty because nothing reached the disk.
    const auto recorded = store.record(entry("A"));
    EXPECT_EQ(idsOf(entriesOf(recorded)), std::vector<std::string>{"A"});
    ASSERT_TRUE(recorded.failure.has_value());
    EXPECT_EQ(*recorded.failure, "Not a directory");
    EXPECT_TRUE(store.load().empty());
    EXPECT_EQ(readFile(SharedPaths::appSupportDir()), "in the way");
}

TEST_F(ActivityHistoryStoreTest, ARecordTheFileTookReportsNoFailure) {
    ActivityHistoryStore store(historyPath());
    EXPECT_EQ(store.record(entry("A")).failure, std::nullopt);

    // A file that can be neither read nor moved aside keeps its place, and the record says so: here
    // the set-aside name would be longer than a name may be.
    const std::string longPath = path(std::string(230, 'h') + ".json");
    // The name has 235 bytes and fits the usual limit of 255. Setting it aside adds ".unreadable-"
    // and the time stamp, 12 and 16 bytes, which makes 263, so the rename is refused.
    ASSERT_EQ(FileWrite::makeFolders(longPath + "/inside").ok, true);
    const auto recorded = ActivityHistoryStore(longPath).record(entry("B"));
    ASSERT_TRUE(recorded.failure.has_value());
    EXPECT_EQ(*recorded.failure,
              "the history file is unreadable and could not be set aside (File name too long)");
    EXPECT_EQ(idsOf(entriesOf(recorded)), std::vector<std::string>{"B"});
    EXPECT_TRUE(exists(longPath + "/inside"));
}

// File names are bytes: a name JSON text cannot carry costs neither its entry nor any other.
TEST_F(ActivityHistoryStoreTest, NamesThatAreNotUTF8AreStoredWithTheirBytes) {
    // The first accented letter is the two bytes of valid UTF-8; the lone E9 at the end is not,
    // which makes each path below this folder invalid as text.
    const std::string folder = "/home/u/Fotos \xC3\xA9t\xE9";
    Entry odd = entry("odd");
    odd.destination = folder;
    odd.items = {Item{"i1", folder + "/bad\xFF.txt", folder + "/Documents/bad\xFF.txt", Outcome::completed,
                      std::nullopt, std::nullopt},
                 Item{"i2", folder + "/100%\x80", std::nullopt, Outcome::failed, std::nullopt,
                      std::string("no such file: 100%\x80")}};
    odd.createdFolders = {folder + "/Documents", "/plain/Images"};

    ActivityHistoryStore store(historyPath());
    store.record(entry("A"));
    const auto recorded = store.record(odd);
    EXPECT_EQ(recorded.failure, std::nullopt);
    EXPECT_EQ(entriesOf(recorded), (std::vector<Entry>{odd, entry("A")}));

    // Read back by a store that has never seen them: every byte as it was.
    EXPECT_EQ(ActivityHistoryStore(historyPath()).load(), (std::vector<Entry>{odd, entry("A")}));

    // What a reader that knows no escape sees: text with U+FFFD where the bytes were.
    const auto document = nlohmann::json::parse(readFile(historyPath()));
    // EF BF BD is U+FFFD in UTF-8. The valid letter before it is left as it is.
    EXPECT_EQ(document[0]["destination"], "/home/u/Fotos \xC3\xA9t\xEF\xBF\xBD");
    EXPECT_EQ(document[0]["items"][0]["source"], "/home/u/Fotos \xC3\xA9t\xEF\xBF\xBD/bad\xEF\xBF\xBD.txt");
    // The extra key spells the whole path again, so the bytes of the valid letter are escaped too,
    // while slashes and spaces stay.
    EXPECT_EQ(document[0]["items"][0]["sourceBytes"], "/home/u/Fotos %C3%A9t%E9/bad%FF.txt");
    // The percent sign is itself written as %25; otherwise it could not be told from the start of
    // an escape when read back.
    EXPECT_EQ(document[0]["items"][1]["sourceBytes"], "/home/u/Fotos %C3%A9t%E9/100%25%80");
    // Names that are valid text get no second key.
    EXPECT_FALSE(document[1]["items"][0].contains("sourceBytes"));
}

TEST_F(ActivityHistoryStoreTest, TwoStoresAndTwoProcessesOnOneFileLoseNoEntry) {
    // The app's store, a second store on the same file, and two other processes, all at once.
    ActivityHistoryStore first(historyPath());
    ActivityHistoryStore second(historyPath());
    std::vector<std::thread> writers;
    // The four writers use different prefixes, so no entry replaces another by having the same id.
    for (const char* prefix : {"P", "Q"}) {
        writers.emplace_back([this, prefix] {
            EXPECT_EQ(
                testing::runProcess({VELTRIP_TEST_HELPER, "record-history", historyPath(), prefix, "12"})
                    .exitCode,
                0);
        });
    }
    for (const auto& [store, prefix] : {std::pair{&first, "A"}, std::pair{&second, "B"}}) {
        writers.emplace_back([store, prefix] {
            for (int i = 0; i < 12; ++i)
                store->record(entry(prefix + std::to_string(i)));
        });
    }
    for (auto& writer : writers)
        writer.join();
    const auto ids = idsOf(first.load());
    // Four writers with twelve entries each make 48, well under the limit of a hundred, so a
    // smaller number means that a write overwrote another's entry.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 48u);
}

TEST_F(ActivityHistoryStoreTest, ConcurrentRecordsAreNeverLost) {
    ActivityHistoryStore store(historyPath());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is taken by value because the loop changes it while the threads run; the store is
        // shared by reference and outlives them through the joins below.
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 10; ++i) {
                store.record(entry("T" + std::to_string(t) + "-" + std::to_string(i)));
                // Puts reads between the writes on the same object, so loading is exercised while
                // other threads record.
                store.load();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    const auto ids = idsOf(store.load());
    // Four threads with ten entries each, again below the limit, so none may be missing.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 40u);
}

} // namespace
} // namespace veltrip
