// The Activity History window: what it shows for the history it is given, which buttons each
// selection enables, and what it hands its callbacks.
#include "QtTestApp.h"
#include "TempHome.h"

#include "LayoutChecks.h"

#include "Veltrip/Activity/ActivityHistoryWindowController.h"
#include "Veltrip/EmptyStateView.h"

#include "VeltripDesktop/QtPasteboard.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <set>

namespace veltrip {
namespace {

using ActivityHistory::Entry;
using ActivityHistory::Item;
using ActivityHistory::OperationKind;
using ActivityHistory::Outcome;

Item item(const std::string& source, std::optional<std::string> destination, Outcome outcome) {
    return Item{"id-" + source, source, std::move(destination), outcome, std::nullopt, std::nullopt};
}

Entry entry(std::string id, OperationKind kind, std::vector<Item> items) {
    return Entry{std::move(id), kind, "/dest", Date{100}, Date{160}, std::move(items)};
}

// The list as the store gives it: each entry without its items, which are found again by its id.
ActivityHistoryStore::Listing listingOf(const std::vector<Entry>& entries) {
    ActivityHistoryStore::Listing listing;
    for (const auto& each : entries)
        listing.push_back({ActivityHistory::withoutItems(each), each.counts(), each.id});
    return listing;
}

class ActivityHistoryWindow : public testing::TempHome {
protected:
    // The items of a listed entry of `history`, counting the reads.
    std::shared_ptr<const Entry> itemsOf(const ActivityHistoryStore::Listed& listed) {
        ++itemReads;
        for (const auto& each : history) {
            if (each.id == listed.itemsFile) {
                auto read = std::make_shared<const Entry>(each);
                lastRead = read;
                return read;
            }
        }
        return nullptr;
    }

    std::unique_ptr<ActivityHistoryWindowController> makeWindow() {
        return std::make_unique<ActivityHistoryWindowController>(
            [this] { return listingOf(history); },
            [this](const ActivityHistoryStore::Listed& listed) { return itemsOf(listed); },
            [this](const std::vector<std::string>& paths) { revealed.push_back(paths); },
            [this](const Entry& chosen) { retried.push_back(chosen.id); },
            [this](const Entry& chosen) { undone.push_back(chosen.id); }, pasteboard,
            [this](const std::string& path) { return present.count(path) > 0; });
    }

    struct Buttons {
        bool revealSource, revealDestination, retry, copySummary, undo;
        bool operator==(const Buttons&) const = default;
    };
    static Buttons buttons(const ActivityHistoryWindowController& window) {
        return {window.revealSourceButton()->isEnabled(), window.revealDestinationButton()->isEnabled(),
                window.retryButton()->isEnabled(), window.copySummaryButton()->isEnabled(),
                window.undoButton()->isEnabled()};
    }

    testing::QtTestApp app;
    QtPasteboard pasteboard;
    std::vector<Entry> history;
    std::set<std::string> present;
    std::vector<std::vector<std::string>> revealed;
    std::vector<std::string> retried;
    std::vector<std::string> undone;
    int itemReads = 0;
    std::weak_ptr<const Entry> lastRead;
};

TEST_F(ActivityHistoryWindow, AHistoryHandedOverIsShownWithoutReadingItAgain) {
    int reads = 0;
    ActivityHistoryWindowController window(
        [&] {
            ++reads;
            return listingOf(history);
        },
        [this](const ActivityHistoryStore::Listed& listed) { return itemsOf(listed); },
        [](const std::vector<std::string>&) {}, [](const Entry&) {}, [](const Entry&) {}, pasteboard);
    const int readsAtStart = reads;
    history = {entry("new", OperationKind::copy, {item("/a", "/dest/a", Outcome::completed)}),
               entry("old", OperationKind::move, {item("/b", "/dest/b", Outcome::failed)})};
    itemReads = 0;
    window.reload(listingOf(history));
    EXPECT_EQ(reads, readsAtStart);
    ASSERT_EQ(window.entries().size(), 2u);
    EXPECT_EQ(window.entries()[0].entry.id, "new");
    EXPECT_EQ(window.tableView()->rowCount(), 2);
    EXPECT_EQ(window.tableView()->item(1, 2)->text(), "0 completed | 1 failed");
    EXPECT_EQ(window.selectedRow(), 0);
    EXPECT_FALSE(window.isEmptyStateVisible());
    EXPECT_EQ(window.statusText(), "2 recent transfer(s).");

    // The window is hidden: the items of the job just done wait until it shows.
    EXPECT_EQ(itemReads, 0);
    EXPECT_FALSE(window.undoButton()->isEnabled());
    window.window()->show();
    EXPECT_EQ(itemReads, 1);
    EXPECT_TRUE(window.revealSourceButton()->isEnabled());
}

// A job of a hundred thousand items is held only while the window shows it.
TEST_F(ActivityHistoryWindow, TheSelectedEntrysItemsAreReadOnceAndLetGoWhenTheWindowHides) {
    history = {entry("big", OperationKind::copy, {item("/a", "/dest/a", Outcome::completed)})};
    auto window = makeWindow();
    const int readsBeforeShowing = itemReads;
    window->showWindow();
    EXPECT_EQ(window->detailText().toStdString(), ActivityHistory::summary(history[0]));
    window->copySummary();
    // Once as it shows, however often the list is read again meanwhile.
    EXPECT_EQ(itemReads, readsBeforeShowing + 1);
    ASSERT_FALSE(lastRead.expired());

    window->closePanel();
    EXPECT_TRUE(lastRead.expired());
    window->retryFailedSkipped();
    EXPECT_EQ(itemReads, readsBeforeShowing + 2);
}

// The window is made, hidden, when the first job after a start is recorded, and reloaded, hidden,
// after an undo: its buttons still say what the newest entry allows, and the job's items it read
// for them are not kept behind a window nobody opened.
TEST_F(ActivityHistoryWindow, AHiddenWindowKeepsNoneOfTheItemsItReads) {
    history = {entry("big", OperationKind::move, {item("/a", "/dest/a", Outcome::completed)})};
    present = {"/dest/a"};
    auto window = makeWindow();
    EXPECT_EQ(itemReads, 1);
    EXPECT_TRUE(window->undoButton()->isEnabled());
    EXPECT_TRUE(lastRead.expired());

    window->reload("Undid 1 item.");
    EXPECT_TRUE(window->undoButton()->isEnabled());
    EXPECT_TRUE(lastRead.expired());
}

// A job of a hundred thousand items hands over its entry as soon as it is written: the window asks
// the disk about the selected entry once per reload, and only until it finds an item to undo.
TEST_F(ActivityHistoryWindow, AReloadAsksAboutTheSelectedEntryOnceAndOnlyUntilItCanUndo) {
    std::vector<std::string> asked;
    ActivityHistoryWindowController window(
        [this] { return listingOf(history); },
        [this](const ActivityHistoryStore::Listed& listed) { return itemsOf(listed); },
        [](const std::vector<std::string>&) {}, [](const Entry&) {}, [](const Entry&) {}, pasteboard,
        [&](const std::string& path) {
            asked.push_back(path);
            return present.count(path) > 0;
        });
    window.window()->show();
    present = {"/dest/b", "/dest/c"};
    asked.clear();
    history = {entry("moved", OperationKind::move,
                     {item("/a", "/dest/a", Outcome::completed), item("/b", "/dest/b", Outcome::completed),
                      item("/c", "/dest/c", Outcome::completed)})};
    window.reload(listingOf(history));
    EXPECT_EQ(asked, (std::vector<std::string>{"/dest/a", "/dest/b", "/b"}));
    EXPECT_TRUE(window.undoButton()->isEnabled());

    asked.clear();
    history = {entry("gone", OperationKind::move,
                     {item("/d", "/dest/d", Outcome::completed), item("/e", "/dest/e", Outcome::failed)})};
    window.reload(listingOf(history));
    EXPECT_EQ(asked, (std::vector<std::string>{"/dest/d"}));
    EXPECT_FALSE(window.undoButton()->isEnabled());
    EXPECT_EQ(window.statusText(), "1 recent transfer(s).");
}

// The detail of a job of a hundred thousand items is many lines to lay out: a hidden window lays
// them out when it shows, and says the same text meanwhile.
TEST_F(ActivityHistoryWindow, AHiddenWindowDrawsTheDetailWhenItShows) {
    auto window = makeWindow();
    auto* detail = window->window()->findChild<QPlainTextEdit*>();
    ASSERT_NE(detail, nullptr);
    const Entry moved = entry("moved", OperationKind::move, {item("/a", "/dest/a", Outcome::completed)});
    history = {moved};
    window->reload();
    EXPECT_EQ(detail->toPlainText(), "");
    EXPECT_EQ(window->detailText().toStdString(), ActivityHistory::summary(moved));

    window->showWindow();
    EXPECT_EQ(detail->toPlainText().toStdString(), ActivityHistory::summary(moved));
    const Entry copied = entry("copied", OperationKind::copy, {item("/b", "/dest/b", Outcome::failed)});
    history = {copied};
    window->reload(listingOf(history));
    EXPECT_EQ(detail->toPlainText().toStdString(), ActivityHistory::summary(copied));

    window->window()->hide();
    window->reload(ActivityHistoryStore::Listing{});
    EXPECT_EQ(window->detailText(), "");
    window->window()->show();
    EXPECT_EQ(detail->toPlainText(), "");
}

TEST_F(ActivityHistoryWindow, AnEmptyHistoryShowsThePlaceholderAndDisablesEverySelectionButton) {
    auto window = makeWindow();
    EXPECT_TRUE(window->isEmptyStateVisible());
    EXPECT_EQ(window->detailText(), "");
    EXPECT_EQ(buttons(*window), (Buttons{false, false, false, false, false}));
    EXPECT_EQ(window->statusText(), "No Veltrip transfer activity yet.");
    EXPECT_EQ(window->window()->windowTitle(), "Activity History");
    EXPECT_GE(window->window()->minimumWidth(), 640);
    EXPECT_GE(window->window()->minimumHeight(), 380);
}

TEST_F(ActivityHistoryWindow, NothingIsCutAtTheSmallestSizeAndTheDetailUsesTheSmallFixedFont) {
    auto window = makeWindow();
    // The placeholder: its symbol drawn, its message whole.
    auto* placeholder = window->window()->findChild<EmptyStateView*>();
    ASSERT_NE(placeholder, nullptr);
    testing::expectNothingClippedAtMinimumSize(window->window());
    EXPECT_FALSE(placeholder->findChild<QLabel*>(QStringLiteral("symbol"))->pixmap().isNull());
    auto* message = placeholder->findChild<QLabel*>(QStringLiteral("message"));
    EXPECT_EQ(message->width(), 320);

    history = {entry("A", OperationKind::copy, {item("/src/a", "/dest/a", Outcome::completed)})};
    window->reload();
    testing::expectNothingClippedAtMinimumSize(window->window());
    auto* table = window->window()->findChild<QTableWidget*>();
    const QString time = table->item(0, 0)->text();
    EXPECT_GE(table->columnWidth(0), table->fontMetrics().horizontalAdvance(time));

    auto* detail = window->window()->findChild<QPlainTextEdit*>();
    // Fixed width as drawn: the narrowest and widest characters take the same room.
    const QFontMetricsF metrics(detail->font());
    const qreal width = metrics.horizontalAdvance(QStringLiteral("iiii"));
    for (const char* run : {"WWWW", "....", "mmmm", "0000", "////"})
        EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QString::fromLatin1(run)), width) << run;
    EXPECT_LT(detail->font().pointSizeF(), window->window()->font().pointSizeF());
}

TEST_F(ActivityHistoryWindow, OpeningSelectsTheNewestEntryAndTheReloadTextWins) {
    history = {
        entry("new", OperationKind::copy, {item("/a/one", "/dest/one", Outcome::failed)}),
        entry("old", OperationKind::move, {item("/a/two", "/dest/two", Outcome::completed)}),
        entry("trashed", OperationKind::trash, {item("/a/three", "/T/files/three", Outcome::completed)})};
    auto window = makeWindow();
    window->showWindow();

    EXPECT_FALSE(window->isEmptyStateVisible());
    EXPECT_EQ(window->selectedRow(), 0);
    EXPECT_EQ(window->detailText().toStdString(), ActivityHistory::summary(history[0]));
    EXPECT_EQ(window->statusText(), "3 recent transfer(s).");
    auto* table = window->tableView();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Time");
    EXPECT_EQ(table->horizontalHeaderItem(3)->text(), "Destination");
    EXPECT_EQ(table->columnWidth(2), 180);
    EXPECT_EQ(table->item(0, 1)->text(), "Copy");
    EXPECT_EQ(table->item(1, 1)->text(), "Move");
    // A move to the Trash is not a move into the folder it names.
    EXPECT_EQ(table->item(2, 1)->text(), "Trash");
    EXPECT_EQ(table->item(0, 2)->text().toStdString(), history[0].resultLine());
    EXPECT_EQ(table->item(1, 3)->text(), "/dest");
}

TEST_F(ActivityHistoryWindow, ButtonStatesFollowWhatTheSelectedEntryStillAllows) {
    history = {
        // Every item completed and the copies have since gone: nothing to retry or undo.
        entry("gone", OperationKind::copy, {item("/a/one", "/dest/one", Outcome::completed)}),
        // A failed item: retry, but no undo.
        entry("failed", OperationKind::copy, {item("/a/two", "/dest/two", Outcome::failed)}),
        // A copy still at its destination: undo, but no retry.
        entry("copied", OperationKind::copy, {item("/a/three", "/dest/three", Outcome::completed)}),
        // A move whose item is still where it went and whose old place is free: undo.
        entry("moved", OperationKind::move,
              {item("/a/four", "/dest/four", Outcome::completed),
               item("/a/five", std::nullopt, Outcome::cancelled)}),
    };
    present = {"/dest/three", "/dest/four"};
    auto window = makeWindow();

    struct Case {
        int row;
        Buttons enabled;
        std::string status;
    };
    const std::string count = "4 recent transfer(s).";
    // Row 0 is selected on opening; it comes last so that choosing it is a change of selection.
    const Case cases[] = {
        {1, {true, true, true, true, false}, count},
        {2, {true, true, false, true, true}, count},
        {3, {true, true, true, true, true}, count},
        {0,
         {true, true, false, true, false},
         "This transfer has nothing to retry or undo. Reveal and Copy Summary are still available."},
    };
    for (const auto& each : cases) {
        window->selectRow(each.row);
        EXPECT_EQ(buttons(*window), each.enabled) << each.row;
        EXPECT_EQ(window->statusText().toStdString(), each.status) << each.row;
    }

    window->tableView()->clearSelection();
    EXPECT_EQ(buttons(*window), (Buttons{false, false, false, false, false}));
    EXPECT_EQ(window->statusText(), "Select a transfer to reveal, retry, or undo it.");
    window->retryFailedSkipped();
    window->undoAvailableItems();
    window->revealSource();
    EXPECT_TRUE(retried.empty() && undone.empty() && revealed.empty());
}

TEST_F(ActivityHistoryWindow, RefreshLooksAtTheDiskAgain) {
    history = {entry("copied", OperationKind::copy, {item("/a/one", "/dest/one", Outcome::completed)})};
    present = {"/dest/one"};
    auto window = makeWindow();
    EXPECT_TRUE(window->undoButton()->isEnabled());

    present.clear();
    window->refresh();
    EXPECT_FALSE(window->undoButton()->isEnabled());
    EXPECT_EQ(window->selectedRow(), 0);
}

TEST_F(ActivityHistoryWindow, HandsTheSelectedEntryAndItsPathsToTheCallbacks) {
    history = {
        entry("landed", OperationKind::move,
              {item("/a/one", "/dest/one", Outcome::completed), item("/a/two", std::nullopt, Outcome::failed),
               item("/a/three", "/dest/three", Outcome::skippedByUser)}),
        entry("nowhere", OperationKind::copy,
              {item("/a/four", std::nullopt, Outcome::failed),
               item("/a/five", std::nullopt, Outcome::cancelled)}),
    };
    auto window = makeWindow();

    window->revealSource();
    window->revealDestination();
    window->retryFailedSkipped();
    window->undoAvailableItems();
    window->selectRow(1);
    // No item landed anywhere: the destination folder itself.
    window->revealDestination();

    EXPECT_EQ(revealed, (std::vector<std::vector<std::string>>{
                            {"/a/one", "/a/two", "/a/three"}, {"/dest/one", "/dest/three"}, {"/dest"}}));
    EXPECT_EQ(retried, std::vector<std::string>{"landed"});
    EXPECT_EQ(undone, std::vector<std::string>{"landed"});
}

TEST_F(ActivityHistoryWindow, CopySummaryReplacesTheClipboardAndSaysSo) {
    history = {entry("one", OperationKind::copy, {item("/a/one", "/dest/one", Outcome::completed)})};
    QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
    auto window = makeWindow();

    window->copySummary();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), ActivityHistory::summary(history[0]));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasImage());
    EXPECT_EQ(window->statusText(), "Copied transfer summary.");
}

TEST_F(ActivityHistoryWindow, AMessageStaysUntilTheSelectionChanges) {
    history = {entry("one", OperationKind::copy, {item("/a/one", "/dest/one", Outcome::failed)}),
               entry("two", OperationKind::copy, {item("/a/two", "/dest/two", Outcome::failed)})};
    auto window = makeWindow();
    window->selectRow(1);

    window->reload("No failed or skipped items are retryable.");
    EXPECT_EQ(window->statusText(), "No failed or skipped items are retryable.");
    // The selection survives a reload while its row exists.
    EXPECT_EQ(window->selectedRow(), 1);

    window->selectRow(0);
    EXPECT_EQ(window->statusText(), "2 recent transfer(s).");

    history.pop_back();
    window->selectRow(1);
    window->reload();
    EXPECT_EQ(window->selectedRow(), 0);
}

TEST_F(ActivityHistoryWindow, CloseOnlyHidesTheWindow) {
    auto window = makeWindow();
    window->showWindow();
    EXPECT_TRUE(window->window()->isVisible());
    window->closePanel();
    EXPECT_FALSE(window->window()->isVisible());
    window->showWindow();
    EXPECT_TRUE(window->window()->isVisible());
}

} // namespace
} // namespace veltrip
