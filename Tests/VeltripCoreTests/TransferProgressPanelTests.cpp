/*
 * Checks the texts and the state of the transfer panel without any window. Panel functions take a
 * state and a progress snapshot and return the new state, so a test plays a job by feeding each
 * result into the next call: begun, then updated for each snapshot, with cancelClicked in between
 * where the user stops it. The kind word is passed again on each update. What a snapshot may
 * change depends on its phase and on whether cancel was clicked before.
 */
#include "VeltripCore/FileOps/TransferProgressPanel.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using FileOpExecutor::Progress;
using Phase = Progress::Phase;
namespace Panel = TransferProgressPanel;

// Byte counts and source are optional, so a test gives only what it is about. The last field of
// Progress stays unset throughout.
Progress snapshot(Phase phase, int done, int total, std::optional<std::int64_t> doneBytes = std::nullopt,
                  std::optional<std::int64_t> totalBytes = std::nullopt,
                  std::optional<std::string> source = std::nullopt) {
    return Progress{phase, done, total, doneBytes, totalBytes, std::move(source), std::nullopt};
}

TEST(TransferProgressPanel, VerbAndSymbolByKindWord) {
    // Kind words match exactly: "Copy" with a capital is unknown and gets the general Transfer,
    // just as "extract" and "undo" do.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"move", "Move", "arrow.right"},
        {"moveHere", "Move", "arrow.right"},
        {"copy", "Copy", "doc.on.doc"},
        {"copyHere", "Copy", "doc.on.doc"},
        {"trash", "Trash", "trash"},
        {"delete", "Delete", "trash.slash"},
        {"compress", "Compress", "archivebox"},
        {"extract", "Transfer", "arrow.left.arrow.right"},
        {"undo", "Transfer", "arrow.left.arrow.right"},
        {"Copy", "Transfer", "arrow.left.arrow.right"},
    };
    for (const auto& [kind, verb, symbol] : cases) {
        EXPECT_EQ(Panel::displayVerb(kind), verb) << kind;
        EXPECT_EQ(Panel::symbolName(kind), symbol) << kind;
    }
}

TEST(TransferProgressPanel, DetailNamesTheItemUnderWay) {
    // The slash at the end of a folder path is ignored when its name is taken, and a total of one
    // gives the singular "item".
    EXPECT_EQ(Panel::detailText(snapshot(Phase::running, 0, 1, {}, {}, "/src/Photos/")),
              "0 of 1 item - Photos");
    EXPECT_EQ(Panel::detailText(snapshot(Phase::running, 0, 3, {}, {}, "/src/a.txt")),
              "0 of 3 items - a.txt");
    EXPECT_EQ(Panel::detailText(snapshot(Phase::running, 2, 3)), "2 of 3 items");
    EXPECT_EQ(Panel::detailText(snapshot(Phase::running, 0, 0)), "No transferable items");
}

TEST(TransferProgressPanel, ByteTextNeedsBothCountsAndATotal) {
    // Units step by 1024: 1536 / 1024 = 1.5 KB, and 3 * 1048576 bytes are 3 MB.
    EXPECT_EQ(Panel::byteText(snapshot(Phase::running, 0, 1, 1536, 3 * 1'048'576)), "1.5 KB of 3 MB");
    EXPECT_EQ(Panel::byteText(snapshot(Phase::running, 0, 1, 0, 10)), "0 bytes of 10 bytes");
    EXPECT_EQ(Panel::byteText(snapshot(Phase::running, 0, 1, std::nullopt, 10)), "");
    EXPECT_EQ(Panel::byteText(snapshot(Phase::running, 0, 1, 0, std::nullopt)), "");
    // A total of zero gives no text, although both counts are there.
    EXPECT_EQ(Panel::byteText(snapshot(Phase::running, 0, 1, 0, 0)), "");
}

TEST(TransferProgressPanel, BeginResetsForTheNewJob) {
    auto state = Panel::cancelClicked(Panel::begun("move"));
    state = Panel::begun("copy");
    EXPECT_EQ(state, (Panel::State{"doc.on.doc", "Copy in progress", "Preparing…", "", 0, true, false}));
}

TEST(TransferProgressPanel, PhaseRules) {
    auto state = Panel::begun("move");
    state = Panel::updated(state, "move", snapshot(Phase::running, 1, 4, 50, 200, "/s/b"));
    // The fraction is 50 / 200 = 0.25. Of the last two fields, the first says whether cancel can
    // be clicked, the second whether it was clicked.
    EXPECT_EQ(state, (Panel::State{"arrow.right", "Move in progress", "1 of 4 items - b",
                                   "50 bytes of 200 bytes", 0.25, true, false}));

    // Preparing clears the byte text and the bar, even after a running snapshot has filled them.
    state = Panel::updated(state, "move", snapshot(Phase::preparing, 0, 4));
    EXPECT_EQ(state.title, "Move in progress");
    EXPECT_EQ(state.detail, "Preparing…");
    EXPECT_EQ(state.byteText, "");
    EXPECT_EQ(state.fraction, 0);

    state = Panel::updated(state, "move", snapshot(Phase::cancelling, 2, 4, 100, 200));
    // The job reports here that it is stopping although nobody clicked, so the button goes off
    // while the last field stays false.
    EXPECT_EQ(state, (Panel::State{"arrow.right", "Cancelling move", "2 of 4 items completed",
                                   "100 bytes of 200 bytes", 0.5, false, false}));

    state = Panel::updated(state, "move", snapshot(Phase::finished, 2, 4, 100, 200));
    EXPECT_EQ(state.title, "Cancelling move"); // finished leaves the title alone
    EXPECT_EQ(state.detail, "2 of 4 items completed");
    EXPECT_FALSE(state.cancelEnabled);
}

TEST(TransferProgressPanel, NoItemsHasItsOwnTextsPerPhase) {
    const auto empty = [](Phase phase) { return snapshot(phase, 0, 0); };
    // With a total of zero there is nothing to count, so fixed sentences take the place of "0 of 0
    // items".
    EXPECT_EQ(Panel::updated(Panel::begun("undo"), "undo", empty(Phase::running)).detail,
              "No transferable items");
    EXPECT_EQ(Panel::updated(Panel::begun("undo"), "undo", empty(Phase::finished)).detail,
              "No transferable items");
    const auto cancelling = Panel::updated(Panel::begun("undo"), "undo", empty(Phase::cancelling));
    EXPECT_EQ(cancelling.detail, "Waiting for the current item to finish");
    // The title uses the display verb in lower case, so "undo" shows up as "transfer".
    EXPECT_EQ(cancelling.title, "Cancelling transfer");
}

TEST(TransferProgressPanel, AfterCancelRunningSnapshotsMoveOnlyTheBarAndBytes) {
    auto state = Panel::cancelClicked(Panel::begun("copy"));
    EXPECT_EQ(state, (Panel::State{"doc.on.doc", "Cancelling…", "Waiting for a safe stopping point", "", 0,
                                   false, true}));

    // After the click a late running snapshot must not bring back the old title or name the next
    // item, or the click would seem to have had no effect.
    state = Panel::updated(state, "copy", snapshot(Phase::running, 1, 2, 30, 40, "/s/next"));
    EXPECT_EQ(state.title, "Cancelling…");
    EXPECT_EQ(state.detail, "Waiting for a safe stopping point");
    EXPECT_EQ(state.byteText, "30 bytes of 40 bytes");
    // Bytes drive the bar when they are known: 30 / 40 = 0.75, while the items alone would give 1
    // / 2.
    EXPECT_DOUBLE_EQ(state.fraction, 0.75);

    // The cancelling phase ends the hold on the texts: title and detail follow the snapshot again.
    state = Panel::updated(state, "copy", snapshot(Phase::cancelling, 1, 2, 30, 40));
    EXPECT_EQ(state.title, "Cancelling copy");
    EXPECT_EQ(state.detail, "1 of 2 items completed");
}

} // namespace
} // namespace veltrip
