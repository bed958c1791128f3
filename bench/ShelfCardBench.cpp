// Times the Shelf card over 10,000 staged files against a bare QListView of the same names, offscreen:
// the first render, scrolling from top to bottom a page at a time, and select-all then Delete.
// Prints each time and the ratio to the list's time in the same run.
#include "Veltrip/Shelf/ShelfTableView.h"
#include "Veltrip/Shelf/ShelfView.h"

#include "VeltripCore/Shelf/Shelf.h"
#include "VeltripPlatform/AlertPresenter.h"
#include "VeltripPlatform/ManualScheduler.h"
#include "VeltripPlatform/PumpedMainQueue.h"
#include "VeltripPlatform/Workspace.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace veltrip;
using Clock = std::chrono::steady_clock;

constexpr int itemCount = 10000;
constexpr int runs = 5;
constexpr QSize cardSize(320, 52 + 44 * 10 + 32);

[[noreturn]] void fail(const std::string& message) {
    fmt::print(stderr, "bench: {}\n", message);
    std::exit(1);
}

class NoWorkspace final : public Workspace {
public:
    void activateFileViewerSelecting(const std::vector<std::string>&) override {}
    void open(const std::string&) override {}
    std::optional<std::string> applicationNameToOpenURL(const std::string&) override { return std::nullopt; }
    bool openURL(const std::string&) override { return false; }
};

class NoAlerts final : public AlertPresenter {
public:
    AlertAnswer ask(const Alert&) override { return {}; }
};

double milliseconds(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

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
    times.render = milliseconds(start);

    start = Clock::now();
    scrollThrough(list);
    times.scroll = milliseconds(start);

    start = Clock::now();
    list.selectAll();
    model.removeRows(0, model.rowCount());
    list.viewport()->repaint();
    QApplication::processEvents();
    times.removeAll = milliseconds(start);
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
    times.render = milliseconds(start);

    start = Clock::now();
    scrollThrough(*card.tableView());
    times.scroll = milliseconds(start);

    start = Clock::now();
    card.tableView()->selectAll();
    pressDelete(*card.tableView());
    settle();
    card.tableView()->viewport()->repaint();
    times.removeAll = milliseconds(start);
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
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/var/tmp") + "/veltrip-shelf-card-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        fail("cannot make a work folder");
    const std::string root = pattern;
    for (const char* folder :
         {"/home", "/home/.local", "/home/.local/share", "/home/.config", "/run", "/files"})
        std::filesystem::create_directories(root + folder);
    ::setenv("HOME", (root + "/home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
    QApplication application(argc, argv);

    std::vector<std::string> paths;
    QStringList names;
    for (int i = 0; i < itemCount; ++i) {
        const std::string name = fmt::format("Staged file {:05}.txt", i);
        paths.push_back(root + "/files/" + name);
        names.push_back(QString::fromStdString(name));
        const int fd = ::open(paths.back().c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0)
            fail("cannot make " + paths.back());
        ::close(fd);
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

    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
