/*
 * Builds the Activity History window and keeps its list, summary, buttons and status line in step
 * with the selection. A reload takes a fresh listing into `entries_`, and `present` then fills the
 * table, restores the selection and refreshes the rest. The listing carries no items, so whatever
 * needs them goes through `selectedEntry`, which loads them and keeps them while the window is
 * visible. Work for a hidden window is put off with `detailWaits_` and `buttonsWait_`, and the
 * event filter catches up when the window shows. The buttons hand the loaded entry to the handlers
 * given at construction.
 */
#include "Veltrip/Activity/ActivityHistoryWindowController.h"

#include "Veltrip/QtText.h"

#include "Veltrip/EmptyStateView.h"
#include "Veltrip/MonospacedFont.h"
#include "Veltrip/PanelWindow.h"
#include "Veltrip/StatusWordColor.h"
#include "Veltrip/WindowChrome.h"

#include "VeltripCore/FileOps/FileOps.h"
#include "VeltripPlatform/Pasteboard.h"

#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace veltrip {

namespace {

// `identifier` is what `cellText` matches on and is also kept in the header item's user data;
// `header` is only the text shown.
struct Column {
    const char* identifier;
    const char* header;
    int width;
};

// The time column has to stay first: `fillTable` fits column 0 to its contents and takes
// `columns[0].width` as its least width.
constexpr Column columns[] = {
    {"time", "Time", 120},
    {"action", "Action", 80},
    {"result", "Result", 180},
    {"destination", "Destination", 320},
};

constexpr int detailHeight = 145;
constexpr int minimumListHeight = 150;

// Rounds to the nearest millisecond instead of cutting off: 12.3456 s becomes 12345.6 and then
// 12346 ms. The result is shown in local time, in the short format of the user's locale.
QString shortDateTime(Date date) {
    const auto when = QDateTime::fromMSecsSinceEpoch(std::llround(date.unixSeconds() * 1000.0));
    return QLocale().toString(when, QLocale::ShortFormat);
}

QString cellText(const ActivityHistoryStore::Listed& listed, std::string_view identifier) {
    const auto& entry = listed.entry;
    if (identifier == "time")
        return shortDateTime(entry.finishedAt);
    if (identifier == "action")
        return qtText(ActivityHistory::displayName(entry.kind));
    // The result comes from the listing's counts, so filling the table loads no entry's items.
    if (identifier == "result")
        return QString::fromStdString(ActivityHistory::shownResultOf(listed.counts, entry.undoneAt));
    if (identifier == "destination")
        return QString::fromStdString(entry.destination);
    // An identifier without a branch above gives a blank cell, so a new column needs a branch here
    // as well as a row in `columns`.
    return {};
}

std::string countStatus(std::size_t count) {
    return fmt::format("{} recent transfer(s).", count);
}

constexpr auto noActivityStatus = "No Veltrip transfer activity yet.";

// One point below the given font, so 13 becomes 12. The font must be sized in points, as Qt
// reports -1 for one sized in pixels.
double smallPointSize(const QFont& body) {
    return body.pointSizeF() - 1;
}

} // namespace

// The provider and the loader may be empty and then yield no entries and no items. The reveal,
// retry and undo handlers are called without a check, and an empty std::function throws when
// called.
ActivityHistoryWindowController::ActivityHistoryWindowController(
    HistoryProvider historyProvider, EntryLoader entryLoader, RevealHandler revealHandler,
    EntryHandler retryHandler, EntryHandler undoHandler, Pasteboard& pasteboard,
    ActivityHistory::ExistsPredicate exists)
    : historyProvider_(std::move(historyProvider)), entryLoader_(std::move(entryLoader)),
      revealHandler_(std::move(revealHandler)), retryHandler_(std::move(retryHandler)),
      undoHandler_(std::move(undoHandler)), pasteboard_(pasteboard),
      exists_(exists ? std::move(exists) : FileOpExecutor::FileOps::real().exists) {
    // Has no parent, so the controller owns it and deletes it in its destructor.
    window_ = new PanelWindow(nullptr, Qt::Window);
    window_->setWindowTitle(QStringLiteral("Activity History"));
    window_->setJoinsAllSpaces(true);
    window_->resize(760, 500);
    buildContent();
    window_->installEventFilter(this);
    // Needs the reveal buttons, so it comes after `buildContent`. The default name gives the tips
    // a wording until the caller sets another.
    setFileManagerName({});
    useContentMinimumSize(window_, QSize(640, 380));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window_->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
    // Calls the provider before the constructor returns, and the loader too if there are entries,
    // because this reload doesn't put off the buttons. Both must be usable by then.
    reload();
}

// Deleting the window can send a hide event to `eventFilter`, which touches the loaded entry.
// Doing it in the destructor's body means the members still exist at that point.
ActivityHistoryWindowController::~ActivityHistoryWindowController() {
    delete window_;
}

QWidget* ActivityHistoryWindowController::window() const {
    return window_;
}

// The widgets are made without a parent; the layouts give them one, and so they end up owned by
// the window.
void ActivityHistoryWindowController::buildContent() {
    tableView_ = new QTableWidget(0, int(std::size(columns)));
    for (int column = 0; column < int(std::size(columns)); ++column) {
        auto* header = new QTableWidgetItem(QString::fromUtf8(columns[column].header));
        header->setData(Qt::UserRole, QString::fromUtf8(columns[column].identifier));
        tableView_->setHorizontalHeaderItem(column, header);
        tableView_->setColumnWidth(column, columns[column].width);
    }
    tableView_->setAlternatingRowColors(true);
    tableView_->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView_->setTextElideMode(Qt::ElideMiddle);
    tableView_->setWordWrap(false);
    tableView_->verticalHeader()->hide();
    tableView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tableView_->setMinimumHeight(minimumListHeight);
    // `fillTable` blocks the signals of this same selection model, so refilling the table doesn't
    // reach the slot.
    connect(tableView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ActivityHistoryWindowController::tableViewSelectionDidChange);

    emptyState_ = new EmptyStateView(
        QStringLiteral("clock.arrow.circlepath"), QStringLiteral("No activity yet"),
        QStringLiteral("Moves, copies, and transfers you make with Veltrip appear here, so you can undo or "
                       "retry them."));
    emptyState_->hide();
    // The placeholder covers exactly the list area, above it.
    auto* listArea = new QWidget;
    auto* listLayout = new QGridLayout(listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(tableView_, 0, 0);
    listLayout->addWidget(emptyState_, 0, 0);

    detailView_ = new QPlainTextEdit;
    detailView_->setReadOnly(true);
    detailView_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The small size, as the status line's: the fixed-width face of some desktops is larger than the
    // body text.
    QFont mono = MonospacedFont::system();
    // Takes its size from the view's own font, so it must run before `setFont` replaces that font.
    mono.setPointSizeF(smallPointSize(detailView_->font()));
    detailView_->setFont(mono);
    detailView_->document()->setDocumentMargin(8);
    detailView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    detailView_->setFixedHeight(detailHeight);

    // `button` is a reference to the member pointer, so the loop below fills in the controller's
    // own fields even though the array is const. The rows stand in the order of the buttons, left
    // to right.
    struct Selection {
        QPushButton*& button;
        const char* title;
        void (ActivityHistoryWindowController::*action)();
        // None for the reveals, whose tips name the file manager.
        const char* tooltip;
    };
    const Selection selectionButtons[] = {
        {revealSourceButton_, "Reveal Source", &ActivityHistoryWindowController::revealSource, nullptr},
        {revealDestinationButton_, "Reveal Destination", &ActivityHistoryWindowController::revealDestination,
         nullptr},
        {retryButton_, "Retry Failed/Skipped", &ActivityHistoryWindowController::retryFailedSkipped,
         "Retry only the failed or skipped items in the selected transfer."},
        {copySummaryButton_, "Copy Summary", &ActivityHistoryWindowController::copySummary,
         "Copy a text summary of the selected transfer to the clipboard."},
        {undoButton_, "Undo Selected Entry", &ActivityHistoryWindowController::undoAvailableItems,
         "Undo only the selected transfer, moving its items back while they're still at the destination."},
    };
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(8);
    for (const auto& each : selectionButtons) {
        each.button = button(QString::fromUtf8(each.title), each.action);
        if (each.tooltip != nullptr)
            each.button->setToolTip(QString::fromUtf8(each.tooltip));
        buttonRow->addWidget(each.button, 0, Qt::AlignVCenter);
    }
    // Takes up the spare width, which pushes Refresh and Close to the right edge.
    buttonRow->addStretch(1);
    buttonRow->addWidget(button(QStringLiteral("Refresh"), &ActivityHistoryWindowController::refresh), 0,
                         Qt::AlignVCenter);
    buttonRow->addWidget(button(QStringLiteral("Close"), &ActivityHistoryWindowController::closePanel), 0,
                         Qt::AlignVCenter);

    statusField_ = new QLabel;
    statusField_->setTextFormat(Qt::PlainText);
    QFont small = statusField_->font();
    small.setPointSizeF(smallPointSize(small));
    statusField_->setFont(small);
    statusField_->setWordWrap(true);
    // Room for two lines of wrapped text: with a line spacing of 15 the label grows to 30 at most.
    statusField_->setMaximumHeight(QFontMetrics(small).lineSpacing() * 2);
    StatusWordColor::useForeground(statusField_, StatusWordColor::secondaryLabel(statusField_->palette()));

    auto* column = new QVBoxLayout(window_);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // The only row with a stretch factor, so the extra height of a taller window goes to the list.
    column->addWidget(listArea, 1);
    column->addWidget(detailView_);
    column->addLayout(buttonRow);
    column->addWidget(statusField_);
}

QPushButton* ActivityHistoryWindowController::button(const QString& title,
                                                     void (ActivityHistoryWindowController::*action)()) {
    auto* made = new QPushButton(title);
    made->setAutoDefault(false);
    // With `this` as the context object, the connection ends with the controller and the lambda
    // can't run on a destroyed one.
    connect(made, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    return made;
}

// Passes false for `whenShown`, so the buttons are brought up to date at once even in a hidden
// window, which loads the selected entry's items.
void ActivityHistoryWindowController::reload(const std::optional<std::string>& message) {
    readAndPresent(message, false);
}

void ActivityHistoryWindowController::readAndPresent(const std::optional<std::string>& message,
                                                     bool whenShown) {
    // Must be read before `present`, since `fillTable` clears the selection.
    const std::optional<int> keptRow = selectedRow();
    entries_ = historyProvider_ ? historyProvider_() : ActivityHistoryStore::Listing{};
    present(keptRow, message, whenShown);
}

void ActivityHistoryWindowController::reload(ActivityHistoryStore::Listing entries) {
    const std::optional<int> keptRow = selectedRow();
    entries_ = std::move(entries);
    present(keptRow, std::nullopt, true);
}

// It is the row number that is kept, not the entry: after a new transfer is added at the top, row
// 1 shows what row 0 showed before. With 3 entries, a kept row 2 stays and a kept row 4 falls back
// to 0.
void ActivityHistoryWindowController::present(std::optional<int> keptRow,
                                              const std::optional<std::string>& message, bool whenShown) {
    fillTable();
    emptyState_->setVisible(entries_.empty());
    if (!entries_.empty()) {
        // The selection survives while its row exists; otherwise the newest entry is selected.
        presenting_ = true;
        selectRow(keptRow && *keptRow < int(entries_.size()) ? *keptRow : 0);
        presenting_ = false;
    }
    renderSelectedDetail();
    // Set before `updateButtonStates`, which reads it. It becomes true only for a hidden window
    // with `whenShown`; otherwise an earlier wait is cancelled here.
    buttonsWait_ = whenShown && !window_->isVisible();
    updateButtonStates();
    if (message)
        setStatus(*message);
    else
        setStatus(entries_.empty() ? noActivityStatus : countStatus(entries_.size()));
}

void ActivityHistoryWindowController::fillTable() {
    // `presenting_` isn't set yet at this point, so without the blocker `clearSelection` would run
    // the selection slot against a half-changed table.
    const QSignalBlocker quiet(tableView_->selectionModel());
    tableView_->clearSelection();
    tableView_->setRowCount(int(entries_.size()));
    for (int row = 0; row < int(entries_.size()); ++row) {
        for (int column = 0; column < int(std::size(columns)); ++column) {
            auto* cell = new QTableWidgetItem(cellText(entries_[row], columns[column].identifier));
            cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            tableView_->setItem(row, column, cell);
        }
    }
    // The date's length depends on the locale: the column is at least wide enough for it.
    tableView_->resizeColumnToContents(0);
    // Contents 95 wide still give 120, while contents 150 wide give 150.
    tableView_->setColumnWidth(0, std::max(tableView_->columnWidth(0), columns[0].width));
}

void ActivityHistoryWindowController::setFileManagerName(const FileManagerName& fileManager) {
    const std::string in = fileManager.inSentence();
    revealSourceButton_->setToolTip(
        qtText("Show the selected transfer's items at their original locations in " + in + "."));
    revealDestinationButton_->setToolTip(
        qtText("Show where the selected transfer's items landed, in " + in + "."));
}

// If the window is still hidden, this read leaves the detail and buttons waiting and the show
// event fills them in. If it is already visible, they are refreshed right here.
void ActivityHistoryWindowController::showWindow() {
    // The selected entry's items are read once, as the window shows.
    readAndPresent(std::nullopt, true);
    window_->orderFrontRegardless();
}

std::optional<int> ActivityHistoryWindowController::selectedRow() const {
    const auto rows = tableView_->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.front().row();
}

// Outside `present` this acts like a click: a changed selection runs
// `tableViewSelectionDidChange`.
void ActivityHistoryWindowController::selectRow(int row) {
    tableView_->selectRow(row);
}

// Callers hold the returned pointer while they work, so the entry outlives a reload or a hide that
// drops `loaded_`. A null result is kept as well: while the window is visible, an entry that
// couldn't be read isn't asked for again until another is selected, its listing changes or the
// window hides.
std::shared_ptr<const ActivityHistory::Entry> ActivityHistoryWindowController::selectedEntry() const {
    const auto row = selectedRow();
    if (!row || *row < 0 || *row >= int(entries_.size()))
        return nullptr;
    const auto& listed = entries_[*row];
    if (loadedListing_ == listed)
        return loaded_;
    // Lets go of the previous entry before reading the next, so that this cache doesn't keep two
    // large ones in memory at once.
    loadedListing_.reset();
    loaded_.reset();
    auto read = entryLoader_ ? entryLoader_(listed) : nullptr;
    // A hidden window is asked about its buttons when it is made and after an undo: it keeps none
    // of the items it read for that, or a job of a hundred thousand items would stay in memory
    // behind a window nobody opens.
    if (window_->isVisible()) {
        loaded_ = read;
        loadedListing_ = listed;
    }
    return read;
}

void ActivityHistoryWindowController::tableViewSelectionDidChange() {
    if (presenting_)
        return;
    // A newly selected row needs its real button states now, so any wait left by an earlier reload
    // ends. The buttons come before the status, because `selectionStatus` reads the flags that
    // `updateButtonStates` sets.
    buttonsWait_ = false;
    renderSelectedDetail();
    updateButtonStates();
    setStatus(selectionStatus());
}

std::string ActivityHistoryWindowController::selectionStatus() const {
    if (!selectedEntry())
        return entries_.empty() ? noActivityStatus : "Select a transfer to reveal, retry, or undo it.";
    if (selectionCanRetry_ || selectionCanUndo_)
        return countStatus(entries_.size());
    return "This transfer has nothing to retry or undo. Reveal and Copy Summary are still available.";
}

// A hidden window keeps its old text for now, and `detailText` works around that by asking
// `selectedDetail` directly.
void ActivityHistoryWindowController::renderSelectedDetail() {
    detailWaits_ = !window_->isVisible();
    if (!detailWaits_)
        detailView_->setPlainText(selectedDetail());
}

QString ActivityHistoryWindowController::selectedDetail() const {
    const auto entry = selectedEntry();
    return entry ? QString::fromStdString(ActivityHistory::summary(*entry)) : QString();
}

bool ActivityHistoryWindowController::eventFilter(QObject* watched, QEvent* event) {
    // Shows only: a window being destroyed still sends events, when it is no longer a PanelWindow.
    if (event->type() == QEvent::Show && watched == window_) {
        // The detail goes first, and the window already counts as visible, so the items loaded for
        // it are kept and the button update below reuses them.
        if (detailWaits_) {
            detailWaits_ = false;
            detailView_->setPlainText(selectedDetail());
        }
        if (buttonsWait_) {
            buttonsWait_ = false;
            updateButtonStates();
        }
    }
    // A job's items can be tens of megabytes: a hidden window keeps none of them. Only the window
    // is watched, and a window being destroyed hides too, when it is no longer a PanelWindow.
    if (event->type() == QEvent::Hide) {
        loadedListing_.reset();
        loaded_.reset();
    }
    // The base answers false, so the window still handles the event itself.
    return QObject::eventFilter(watched, event);
}

// While the buttons wait, the entry counts as absent and all five are disabled. `canUndo` is given
// `exists_`, so its answer can change with the disk though the entry stays the same.
void ActivityHistoryWindowController::updateButtonStates() {
    const auto entry = buttonsWait_ ? nullptr : selectedEntry();
    selectionCanRetry_ = entry && !ActivityHistory::retryableSources(*entry).empty();
    selectionCanUndo_ = entry && ActivityHistory::canUndo(*entry, exists_);
    revealSourceButton_->setEnabled(entry != nullptr);
    revealDestinationButton_->setEnabled(entry != nullptr);
    copySummaryButton_->setEnabled(entry != nullptr);
    retryButton_->setEnabled(selectionCanRetry_);
    undoButton_->setEnabled(selectionCanUndo_);
}

void ActivityHistoryWindowController::setStatus(const std::string& text) {
    statusField_->setText(QString::fromStdString(text));
}

// Passes the source of every item, whatever its outcome; sorting out paths that no longer exist is
// left to the handler.
void ActivityHistoryWindowController::revealSource() {
    const auto entry = selectedEntry();
    if (!entry)
        return;
    std::vector<std::string> paths;
    for (const auto& item : entry->items)
        paths.push_back(item.source);
    revealHandler_(paths);
}

void ActivityHistoryWindowController::revealDestination() {
    const auto entry = selectedEntry();
    if (!entry)
        return;
    std::vector<std::string> paths;
    for (const auto& item : entry->items) {
        if (item.destination)
            paths.push_back(*item.destination);
    }
    // When no item has a destination recorded, the transfer's own destination is revealed instead.
    if (paths.empty())
        paths.push_back(entry->destination);
    revealHandler_(paths);
}

// Hands over the whole entry; picking the items to retry is the handler's part.
void ActivityHistoryWindowController::retryFailedSkipped() {
    if (const auto entry = selectedEntry())
        retryHandler_(*entry);
}

void ActivityHistoryWindowController::copySummary() {
    const auto entry = selectedEntry();
    if (!entry)
        return;
    pasteboard_.setString(ActivityHistory::summary(*entry));
    // The message replaces the usual count in the status line, and the list is read again on the
    // way.
    reload("Copied transfer summary.");
}

void ActivityHistoryWindowController::undoAvailableItems() {
    // The handler may reload this window while it runs; `entry` keeps the items alive until it
    // returns.
    if (const auto entry = selectedEntry())
        undoHandler_(*entry);
}

void ActivityHistoryWindowController::refresh() {
    reload();
}

void ActivityHistoryWindowController::closePanel() {
    window_->close();
}

QString ActivityHistoryWindowController::detailText() const {
    // While the detail waits, the view may still hold an earlier entry's text, so the summary is
    // made afresh without touching the view.
    return detailWaits_ ? selectedDetail() : detailView_->toPlainText();
}

QString ActivityHistoryWindowController::statusText() const {
    return statusField_->text();
}

bool ActivityHistoryWindowController::isEmptyStateVisible() const {
    // `isVisible` would be false whenever the window is hidden; `isHidden` tells just whether the
    // placeholder itself was hidden.
    return !emptyState_->isHidden();
}

} // namespace veltrip
