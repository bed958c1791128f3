/*
 * Shows a tidy plan as a table with one tick box per bucket and hands the ticked buckets to the
 * execute handler. The table model holds no rows: its callbacks read plan_ and included_ at the
 * moment the view asks, so each change of plan_ must be followed by a reload. A click on a box
 * goes through the model to toggleInclude, which updates included_ and then the status line and
 * the Tidy button. Closing drops the plan but keeps the window for the next show.
 */
#include "Veltrip/Tidy/TidyWindowController.h"

#include "Veltrip/ElidingLabel.h"
#include "Veltrip/EmptyStateView.h"
#include "Veltrip/QtText.h"
#include "Veltrip/ToolWindow/ToolTableModel.h"
#include "Veltrip/ToolWindow/ToolWindow.h"

#include "VeltripCore/References/ReferenceFormat.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <malloc.h>

namespace veltrip {

namespace {

// These names tie the column list to the callbacks in buildContent, which compare them as text; a
// column whose name matches none of them shows empty cells.
constexpr auto includeColumn = "include";
constexpr auto kindColumn = "kind";
constexpr auto countColumn = "count";
constexpr auto destinationColumn = "destination";

// Adds an s for each count but one: 0 gives "0 items", 1 gives "1 item".
QString plural(std::size_t count, const char* word) {
    return QStringLiteral("%1 %2%3").arg(count).arg(QLatin1String(word)).arg(count == 1 ? "" : "s");
}

} // namespace

TidyWindowController::TidyWindowController(ExecuteHandler executeHandler)
    : executeHandler_(std::move(executeHandler)) {
    frame_ = std::make_unique<ToolWindow>(ToolWindow::Frame{
        .title = "Tidy Folder", .content = {520, 460}, .minimum = QSize(460, 360), .listMinimum = 240});
    buildContent();
    // The next open brings its own plan: a folder of a hundred thousand files is not kept until then.
    // The job has its own copy of the buckets by the time the window closes after Tidy.
    frame_->onClose([this] {
        // Emptied before the reload, because the model counts the rows in plan_ and must find
        // none. The trim comes last, when the plan's memory has been freed and can go back to the
        // system. folder_ and included_ stay until the next show overwrites them.
        plan_ = {};
        model_->reload();
        ::malloc_trim(0);
    });
}

TidyWindowController::~TidyWindowController() = default;

// Widgets are added from top to bottom, so the order of the calls is the layout. refreshStatus has
// to stay last, since it uses the empty state, the status line and the Tidy button.
void TidyWindowController::buildContent() {
    QWidget* window = frame_->window();

    titleField_ = new ElidingLabel(window);
    QFont titleFont = titleField_->font();
    titleFont.setPointSizeF(15);
    titleFont.setWeight(QFont::DemiBold);
    titleField_->setFont(titleFont);
    titleField_->setElideMode(Qt::ElideMiddle);
    frame_->stack()->addWidget(titleField_);

    ToolTableModel::Source source;
    source.rowCount = [this] { return static_cast<int>(plan_.buckets.size()); };
    source.cell = [this](int row, const std::string& column) -> ToolTableModel::Cell {
        // A row outside the current plan gives an empty cell instead of a read past the end of the
        // buckets.
        if (row < 0 || row >= static_cast<int>(plan_.buckets.size()))
            return {};
        const auto& bucket = plan_.buckets[std::size_t(row)];
        if (column == kindColumn)
            return {qtText(TidySort::folderName(bucket.category))};
        if (column == countColumn)
            return {QString::number(bucket.paths.size())};
        if (column == destinationColumn)
            return {qtText(bucket.folderName) + QLatin1Char('/')};
        return {};
    };
    // No value means no box at all, which is the answer for the columns other than the first;
    // false is a box that is not ticked.
    source.checkState = [this](int row, const std::string& column) -> std::optional<bool> {
        if (column != includeColumn || row < 0 || row >= static_cast<int>(plan_.buckets.size()))
            return std::nullopt;
        return included_.count(plan_.buckets[std::size_t(row)].category) != 0;
    };
    source.checked = [this](int row, const std::string&, bool on) { toggleInclude(row, on); };
    // Owned by this object, not by the table. frame_ is a member and goes before the QObject
    // children do, so the table is deleted ahead of its model.
    model_ = new ToolTableModel(
        {
            {includeColumn, QString(), 30, Qt::ElideMiddle},
            {kindColumn, QStringLiteral("Kind"), 150, Qt::ElideMiddle},
            {countColumn, QStringLiteral("Items"), 70, Qt::ElideMiddle},
            {destinationColumn, QStringLiteral("Moves into"), 200, Qt::ElideMiddle},
        },
        std::move(source), this);
    tableView_ = frame_->addTable(model_);
    // Replaces the single selection that addTable sets; rows here are only ticked, never chosen.
    tableView_->setSelectionMode(QAbstractItemView::NoSelection);

    emptyState_ = new EmptyStateView(
        QStringLiteral("tray.2"), QStringLiteral("Nothing to tidy"),
        QStringLiteral(
            "This folder has no loose files to sort, and nested folders and hidden files always stay put."));
    // Laid over the whole list, header included.
    auto* overlay = new QVBoxLayout(tableView_);
    overlay->setContentsMargins(0, 0, 0, 0);
    overlay->addWidget(emptyState_);
    emptyState_->hide();

    frame_->addStatusLine();

    cancelButton_ = frame_->makeButton(QStringLiteral("Cancel"));
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });
    tidyButton_ = frame_->makeButton(QStringLiteral("Tidy"));
    connect(tidyButton_, &QPushButton::clicked, this, [this] { tidy(); });
    frame_->addButtonRow({ToolWindow::flexibleSpace, cancelButton_, tidyButton_});
    frame_->setReturnButton(tidyButton_);
    frame_->setEscapeButton(cancelButton_);
    refreshStatus();
}

// The plan and the ticks are stored before the reload and the status refresh, which both read
// them; presenting comes last, so the window opens with the new contents.
void TidyWindowController::show(const std::string& folder, const TidySort::Plan& plan) {
    folder_ = folder;
    plan_ = plan;
    included_.clear();
    for (const auto& bucket : plan_.buckets)
        included_.insert(bucket.category);
    titleField_->setFullText(
        QStringLiteral("Tidy \u201C%1\u201D").arg(QString::fromStdString(ReferenceFormat::name(folder))));
    model_->reload();
    refreshStatus();
    frame_->present();
}

void TidyWindowController::toggleInclude(int row, bool on) {
    if (row < 0 || row >= static_cast<int>(plan_.buckets.size()))
        return;
    // The tick is kept by category and not by row number, so buckets of the same category would
    // share one tick.
    const auto category = plan_.buckets[std::size_t(row)].category;
    if (on)
        included_.insert(category);
    else
        included_.erase(category);
    refreshStatus();
}

void TidyWindowController::tidy() {
    // A copy, so it stays valid when close empties plan_ through the close action.
    const auto buckets = includedBuckets();
    if (buckets.empty() || folder_.empty())
        return;
    // When the handler refuses, the window stays open with its plan and ticks, and the user can
    // try again or cancel.
    if (executeHandler_(folder_, buckets))
        frame_->close();
    else
        refreshStatus();
}

void TidyWindowController::cancel() {
    frame_->close();
}

std::vector<TidySort::Bucket> TidyWindowController::includedBuckets() const {
    std::vector<TidySort::Bucket> buckets;
    for (const auto& bucket : plan_.buckets) {
        if (included_.count(bucket.category) != 0)
            buckets.push_back(bucket);
    }
    return buckets;
}

// Keeps the empty state, the status text and the Tidy button in step with the plan and the ticks.
// Kept buckets of 3 and 1 files with 2 items skipped give "Move 4 items into 2 folders. 2 items
// (sub-folders, hidden files) left in place." With every box cleared the text counts 0 items and
// the button is disabled.
void TidyWindowController::refreshStatus() {
    emptyState_->setVisible(plan_.isEmpty());
    if (plan_.isEmpty()) {
        frame_->setStatus(
            QStringLiteral("Nothing to tidy - this folder has no loose files to sort. Sub-folders "
                           "and hidden files are always left in place."));
        tidyButton_->setEnabled(false);
        return;
    }
    std::size_t total = 0;
    std::size_t folders = 0;
    for (const auto& bucket : includedBuckets()) {
        total += bucket.paths.size();
        ++folders;
    }
    tidyButton_->setEnabled(total > 0);
    QString status = QStringLiteral("Move %1 into %2.").arg(plural(total, "item"), plural(folders, "folder"));
    if (plan_.skippedCount >= 1)
        status += QStringLiteral(" %1 (sub-folders, hidden files) left in place.")
                      .arg(plural(plan_.skippedCount, "item"));
    frame_->setStatus(status);
}

QWidget* TidyWindowController::window() const {
    return frame_->window();
}

QString TidyWindowController::titleText() const {
    return titleField_->fullText();
}

QString TidyWindowController::statusText() const {
    return frame_->statusText();
}

bool TidyWindowController::isEmptyStateVisible() const {
    // Asks for the view's own hidden flag: isVisible would also be false whenever the window
    // itself is not on screen.
    return !emptyState_->isHidden();
}

} // namespace veltrip
