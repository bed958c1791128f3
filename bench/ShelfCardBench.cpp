// Times the Shelf card over 10,000 staged files against a bare QListView of the same names, offscreen:
// the first render, scrolling from top to bottom a page at a time, and select-all then Delete.
// Prints each time and the ratio to the list's time in the same run.
#include "Veltrip/Shelf/ShelfTableView.h"
#include "Veltrip/Shelf/ShelfView.h"

#include "VeltripCore/Shelf/Shelf.h"
#include "VeltripPlatform/ManualScheduler.h"
#include "VeltripPlatform/PumpedMainQueue.h"

#include "BenchSupport/Fail.h"
#include "BenchSupport/Files.h"
#include "BenchSupport/NoAlerts.h"
#include "BenchSupport/NoWorkspace.h"
#include "BenchSupport/Timing.h"
#include "BenchSupport/WorkFolder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

#include <algorithm>
#include <fmt/format.h>
#include <string>
#include <vector>

namespace {

using namespace veltrip;
using namespace veltrip::bench;

constexpr int itemCount = 10000;
constexpr int runs = 5;
constexpr QSize cardSize(320, 52 + 44 * 10 + 32);

// Every page of the list painted once, top to bottom.
void scrollThrough(QAbstractScrollArea& area) {
    QScrollBar* bar = area.verticalScrollBar();
    const int page = std::max(1, area.viewport()->height());
    for (int value = 0;; value += page) {
        bar->setValue(std::min(value, bar->maximum()));
        area.viewport()->repaint();
        if (value >= bar->maximum())
            break;
    }
}

void pressDelete(QWidget& widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

struct Times {
    double render = 1e300;
    double scroll = 1e300;
    double removeAll = 1e300;
};

void keepBest(Times& best, const Times& run) {
    best.render = std::min(best.render, run.render);
    best.scroll = std::min(best.scroll, run.scroll);
    best.removeAll = std::min(best.removeAll, run.removeAll);
}

Times timeList(const QStringList& names) {
    Times times;
    QStringListModel model(names);
    auto start = Clock::now();
    QListView list;
    list.setModel(&model);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.resize(cardSize);
    list.show();
    list.viewport()->repaint();
    QApplication::processEvents();
    times.render = millisecondsSince(start);

    start = Clock::now();
    scrollThrough(list);
    times.scroll = millisecondsSince(start);

    start = Clock::now();
    list.selectAll();
    model.removeRows(0, model.rowCount());
    list.viewport()->repaint();
    QApplication::processEvents();
    times.removeAll = millisecondsSince(start);
    if (model.rowCount() != 0)
        fail("the list kept rows");
    return times;
}

Times timeCard(const std::string& store, const std::vector<std::string>& paths) {
    Times times;
    if (Shelf::save(Shelf::adding(paths, {}, Date::now()), store))
        fail("cannot write " + store);
    PumpedMainQueue mainQueue;
    ManualScheduler scheduler;
    NoWorkspace workspace;
    NoAlerts alerts;
    ShelfModel model(store, ShelfModel::Services{mainQueue, workspace});
    const auto settle = [&] {
        mainQueue.pump();
        QApplication::processEvents();
        mainQueue.pump();
    };

    auto start = Clock::now();
    ShelfView card(model, ShelfView::Services{mainQueue, scheduler, alerts, workspace, {}, {}});
    card.resize(cardSize);
    card.show();
    card.tableView()->viewport()->repaint();
    settle();
    times.render = millisecondsSince(start);

    start = Clock::now();
    scrollThrough(*card.tableView());
    times.scroll = millisecondsSince(start);

    start = Clock::now();
    card.tableView()->selectAll();
    pressDelete(*card.tableView());
    settle();
    card.tableView()->viewport()->repaint();
    times.removeAll = millisecondsSince(start);
    if (!model.items().empty())
        fail("the card kept rows");
    return times;
}

void report(const char* what, double milliseconds, double reference) {
    fmt::print("{:<36} {:9.2f} ms   list {:9.2f} ms   ratio {:6.2f}\n", what, milliseconds, reference,
               milliseconds / reference);
}

} // namespace

int main(int argc, char** argv) {
    const std::string root = makeWorkFolder(defaultWorkParent(), "veltrip-shelf-card-bench");
    useScratchHome(root);
    makeFolder(root + "/files");
    QApplication application(argc, argv);

    std::vector<std::string> paths;
    QStringList names;
    for (int i = 0; i < itemCount; ++i) {
        const std::string name = fmt::format("Staged file {:05}.txt", i);
        paths.push_back(root + "/files/" + name);
        names.push_back(QString::fromStdString(name));
        writeFile(paths.back(), "");
    }
    const std::string store = root + "/home/.local/share/Veltrip/shelf.json";

    Times list;
    Times card;
    for (int run = 0; run < runs; ++run) {
        keepBest(list, timeList(names));
        keepBest(card, timeCard(store, paths));
    }
    fmt::print("Shelf card of {} items against a bare QListView; best of {} runs; ratio = card / list\n",
               itemCount, runs);
    report("first render", card.render, list.render);
    report("scroll top to bottom, a page a step", card.scroll, list.scroll);
    report("select all, then Delete", card.removeAll, list.removeAll);

    removeIfThere(root);
    return 0;
}
