// Times the Shelf card over 10,000 staged files against a bare QListView of the same names, offscreen.
// Each side does what a user waits for: the first render reads the stored Shelf and builds its model;
// the scroll paints the same number of pages of rows of the same height; Delete on everything removes
// the rows and saves what is left. Prints each time and the ratio to the list's time in the same run.
#include "Veltrip/Shelf/ShelfRowDelegate.h"
#include "Veltrip/Shelf/ShelfTableView.h"
#include "Veltrip/Shelf/ShelfView.h"

#include "VeltripCore/Shelf/Shelf.h"
#include "VeltripPlatform/FileRead.h"
#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/ManualScheduler.h"
#include "VeltripPlatform/PumpedMainQueue.h"

#include "BenchSupport/Fail.h"
#include "BenchSupport/Files.h"
#include "BenchSupport/NoAlerts.h"
#include "BenchSupport/NoWorkspace.h"
#include "BenchSupport/Options.h"
#include "BenchSupport/Timing.h"
#include "BenchSupport/WorkFolder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fmt/format.h>
#include <string>
#include <vector>

namespace {

using namespace veltrip;
using namespace veltrip::bench;

constexpr int itemCount = 10000;
// The height comes to 52 + 440 + 32 = 524 pixels. The table's viewport inside it sets the page for
// both sides, because the list is sized from what timeCard reports.
constexpr QSize cardSize(320, 52 + 44 * 10 + 32);

// The list's rows as tall as the card's, so that a page of either holds the same rows.
class CardHighRows final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Keeps the width the style asks for and replaces just the height.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), ShelfRowDelegate::rowBody};
    }
};

// Every page painted once, top to bottom, a page being `pageHeight` pixels; returns how many.
int scrollThrough(QAbstractScrollArea& area, int pageHeight) {
    QScrollBar* bar = area.verticalScrollBar();
    int pages = 0;
    // The loop tests the unclamped value after painting, so the bottom is painted too. With a
    // maximum of 1000 and pages of 440, the bar stands at 0, 440, 880 and 1000, which makes 4
    // pages. A maximum of 0 still gives one page. pageHeight must be positive, or the value would
    // not advance.
    for (int value = 0;; value += pageHeight) {
        bar->setValue(std::min(value, bar->maximum()));
        // repaint() paints before it returns, while update() calls could be merged into one paint
        // and leave pages out of the time.
        area.viewport()->repaint();
        ++pages;
        if (value >= bar->maximum())
            break;
    }
    return pages;
}

// sendEvent delivers the key before it returns, so the event can live on the stack and the widget
// has handled it by the next statement.
void pressDelete(QWidget& widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

struct Times {
    double render = 1e300;
    double scroll = 1e300;
    double removeAll = 1e300;
    int pages = 0;
};

// Takes each minimum on its own, so the result can mix the render of one run with the scroll of
// another. The page count is that of the latest run.
void keepBest(Times& best, const Times& run) {
    best.render = std::min(best.render, run.render);
    best.scroll = std::min(best.scroll, run.scroll);
    best.removeAll = std::min(best.removeAll, run.removeAll);
    best.pages = run.pages;
}

// The names the list shows, read from the stored Shelf as any reader of it must: parse it whole.
QStringList storedNames(const std::string& store) {
    const auto file = FileRead::whole(store, std::size_t(1) << 28);
    if (!file.ok())
        fail("cannot read " + store);
    QStringList names;
    for (const auto& item : nlohmann::json::parse(file.bytes)) {
        const auto& path = item.at("path").get_ref<const std::string&>();
        // Keeps what follows the last slash: "/a/b.txt" gives "b.txt". Without a slash, npos + 1
        // wraps to 0 and the whole path stays.
        names.push_back(QString::fromStdString(path.substr(path.rfind('/') + 1)));
    }
    return names;
}

// What is left of the list, written back whole as the Shelf writes its store.
void saveNames(const QStringList& names, const std::string& file) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& name : names)
        array.push_back(name.toStdString());
    if (!FileWrite::atomically(file, array.dump(2)).ok)
        fail("cannot write " + file);
}

Times timeList(const std::string& store, const std::string& listFile, QSize viewport, int pageHeight) {
    Times times;
    // The clock starts before the names are read, because the card's first render also includes
    // reading the store.
    auto start = Clock::now();
    QStringListModel model(storedNames(store));
    QListView list;
    CardHighRows rows;
    list.setItemDelegate(&rows);
    // Lets the view take one row's size for all of them instead of asking for 10,000 size hints.
    list.setUniformItemSizes(true);
    list.setModel(&model);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Makes the scroll bar count pixels, the unit of pageHeight in scrollThrough; counted in
    // items, a step of one page would skip rows.
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list.setFrameShape(QFrame::NoFrame);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Adds the scroll bar's width so that the viewport itself gets about the card's width. The
    // height needs no addition, as there is no frame and no horizontal bar.
    list.resize(viewport.width() + list.verticalScrollBar()->sizeHint().width(), viewport.height());
    list.show();
    list.viewport()->repaint();
    QApplication::processEvents();
    times.render = millisecondsSince(start);
    if (list.viewport()->height() != viewport.height())
        fail("the list's page is not the card's");

    start = Clock::now();
    times.pages = scrollThrough(list, pageHeight);
    times.scroll = millisecondsSince(start);

    start = Clock::now();
    list.selectAll();
    // QListView has no Delete handling of its own, so the rows are taken straight from the model,
    // in one call for the whole range. The saved list is then an empty array.
    model.removeRows(0, model.rowCount());
    saveNames(model.stringList(), listFile);
    list.viewport()->repaint();
    QApplication::processEvents();
    times.removeAll = millisecondsSince(start);
    if (model.rowCount() != 0)
        fail("the list kept rows");
    return times;
}

struct Card {
    std::string store;
    std::vector<std::string> paths;
};

// Builds the Shelf from an empty list and writes it to the store, so a run starts with the full
// set whatever the run before it removed.
void stage(const Card& card) {
    if (Shelf::save(Shelf::adding(card.paths, {}, Date::now()), card.store))
        fail("cannot write " + card.store);
}

// Staging happens before the clock starts. If viewport is given, it receives the size of the
// table's viewport once the card has been shown and settled.
Times timeCard(const Card& stored, QSize* viewport = nullptr) {
    Times times;
    stage(stored);
    PumpedMainQueue mainQueue;
    ManualScheduler scheduler;
    NoWorkspace workspace;
    NoAlerts alerts;
    // Handling Qt events can post more work to the main queue, so it is pumped again afterwards.
    // Without this, work still waiting would fall outside the measured time.
    const auto settle = [&] {
        mainQueue.pump();
        QApplication::processEvents();
        mainQueue.pump();
    };

    auto start = Clock::now();
    // The services are declared before the model and the model before the card, so destruction
    // runs the other way and the card goes first.
    ShelfModel model(stored.store, ShelfModel::Services{mainQueue, workspace});
    ShelfView card(model, ShelfView::Services{mainQueue, scheduler, alerts, workspace, {}, {}});
    card.resize(cardSize);
    card.show();
    card.tableView()->viewport()->repaint();
    settle();
    times.render = millisecondsSince(start);
    if (model.items().size() != stored.paths.size())
        fail("the card read the wrong Shelf");
    if (viewport)
        *viewport = card.tableView()->viewport()->size();

    start = Clock::now();
    times.pages = scrollThrough(*card.tableView(), card.tableView()->viewport()->height());
    times.scroll = millisecondsSince(start);

    start = Clock::now();
    card.tableView()->selectAll();
    // Goes through the table's own key handling, so the card's whole path from key press to saved
    // store is timed.
    pressDelete(*card.tableView());
    settle();
    card.tableView()->viewport()->repaint();
    times.removeAll = millisecondsSince(start);
    // Checks both the model in memory and the store read back from disk, so a removal that was not
    // saved also fails. This check is outside the time.
    if (!model.items().empty() || !Shelf::load(stored.store).empty())
        fail("the card kept rows");
    return times;
}

void report(const char* what, double milliseconds, double reference) {
    fmt::print("{:<36} {:9.2f} ms   list {:9.2f} ms   ratio {:6.2f}\n", what, milliseconds, reference,
               milliseconds / reference);
}

} // namespace

int main(int argc, char** argv) {
    std::string workParent = defaultWorkParent();
    int runs = 5;
    parseOptions(argc, argv, {workOption(workParent), runsOption(runs)},
                 "usage: veltrip-bench-shelf-card [--work FOLDER] [--runs N]");
    const std::string root = makeWorkFolder(workParent, "veltrip-shelf-card-bench");
    useScratchHome(root);
    makeFolder(root + "/files");
    // Qt gets an argument list of its own, so the bench's options do not reach it. QApplication
    // keeps references to these, so they must live as long as it does.
    int qtArgc = 1;
    char qtName[] = "veltrip-bench";
    char* qtArgv[] = {qtName, nullptr};
    QApplication application(qtArgc, qtArgv);

    Card card{Shelf::storeURL(), {}};
    for (int i = 0; i < itemCount; ++i) {
        card.paths.push_back(fmt::format("{}/files/Staged file {:05}.txt", root, i));
        writeFile(card.paths.back(), "");
    }
    // A separate file, so that saving the list does not overwrite the Shelf's store.
    const std::string listFile = root + "/list.json";

    // One card first, untimed: the list takes its page size from it.
    QSize viewport;
    timeCard(card, &viewport);
    Times list;
    Times best;
    for (int run = 0; run < runs; ++run) {
        alternate(
            run, [&] { keepBest(best, timeCard(card)); },
            [&] {
                // timeCard leaves the store empty, so it is filled again before the list reads it,
                // outside the list's time.
                stage(card);
                keepBest(list, timeList(card.store, listFile, viewport, viewport.height()));
            });
    }
    // The scroll times compare only if both sides painted the same number of pages.
    if (best.pages != list.pages)
        fail(fmt::format("the card painted {} pages, the list {}", best.pages, list.pages));
    fmt::print("Shelf card of {} items against a bare QListView with rows as tall; {} pages of {} px; best "
               "of {} runs; ratio = card / list\n",
               itemCount, best.pages, viewport.height(), runs);
    report("first render, the stored Shelf read", best.render, list.render);
    report("scroll top to bottom, a page a step", best.scroll, list.scroll);
    report("select all, Delete, what is left saved", best.removeAll, list.removeAll);
    return 0;
}
