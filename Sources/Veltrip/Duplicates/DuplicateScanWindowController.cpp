/*
 * Builds and drives the window that lists one folder's duplicate files. The table keeps no rows
 * itself: its source reads the controller's current model, so showScanning and present replace
 * that model first and call reload afterwards. The selection decides only whether Reveal Selected
 * is enabled, while the clean-up takes the whole group list handed to present. Both actions leave
 * through the stored handlers, the clean-up after a modal question. Because showScanning empties
 * the groups, no clean-up can start from an old review while a new scan runs.
 */
#include "Veltrip/Duplicates/DuplicateScanWindowController.h"

#include "Veltrip/EmptyStateView.h"
#include "Veltrip/PanelWindow.h"
#include "Veltrip/QtText.h"
#include "Veltrip/ToolWindow/ToolTableModel.h"
#include "Veltrip/ToolWindow/ToolWindow.h"

#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripDesktop/PlainToolTip.h"
#include "VeltripPlatform/AlertPresenter.h"

#include <QApplication>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>

namespace veltrip {

namespace {

// A one-line label that cuts a long path in the middle, where it is least missed.
class MiddleCutLabel final : public QLabel {
public:
    explicit MiddleCutLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

    // The text is kept apart from QLabel's own text, which stays unset, so nothing but paintEvent
    // draws it and update() is needed to show a change. The tooltip carries the path uncut.
    void setFullText(const QString& text) {
        fullText_ = text;
        setToolTip(PlainToolTip::text(text));
        update();
    }
    const QString& fullText() const { return fullText_; }

    // A minimum width of 0 lets the layout make the label narrower than its text; otherwise a long
    // path would hold the whole window wide.
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(fullText_), fontMetrics().height()};
    }

protected:
    // The cut is worked out on each paint from the current width, so a resize needs no handling of
    // its own.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(fullText_, Qt::ElideMiddle, width()));
    }

private:
    QString fullText_;
};

// Group headers stand out in bold over their files.
class ReviewTableModel final : public ToolTableModel {
public:
    // The header test is a callback, not a stored list, because the rows behind it change with
    // each scan.
    ReviewTableModel(std::vector<Column> columns, Source source, std::function<bool(int row)> isHeader,
                     QObject* parent)
        : ToolTableModel(std::move(columns), std::move(source), parent), isHeader_(std::move(isHeader)) {}

    // Answers only the font of header rows; other roles, and the font of file rows, come from the
    // base model. Bold starts from the application font, so family and size stay as they are.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::FontRole && index.isValid() && isHeader_(index.row())) {
            QFont bold = QApplication::font();
            bold.setBold(true);
            return bold;
        }
        return ToolTableModel::data(index, role);
    }

private:
    std::function<bool(int row)> isHeader_;
};

// Turns one review row into the cell for a column key; the keys must match those given to the
// model in buildContent. A single tone serves the whole row: a file marked trash shows "Trash" and
// its name in the secondary tone, while the file kept beside it shows "Keep" in the label tone. An
// unknown key gives an empty cell.
ToolTableModel::Cell reviewCell(const DuplicateReview::Row& row, const std::string& column) {
    const ToolTone tone = !row.isHeader && row.disposition == DuplicateReview::Disposition::trash
                              ? ToolTone::secondary
                              : ToolTone::label;
    if (column == "name")
        return {qtText(row.title), tone};
    if (column == "plan") {
        switch (row.disposition) {
        case DuplicateReview::Disposition::keep:
            return {QStringLiteral("Keep"), tone};
        case DuplicateReview::Disposition::trash:
            return {QStringLiteral("Trash"), tone};
        case DuplicateReview::Disposition::none:
            return {QString(), tone};
        }
    }
    if (column == "location")
        return {qtText(row.detail), tone};
    return {};
}

} // namespace

DuplicateScanWindowController::DuplicateScanWindowController(RevealHandler revealHandler,
                                                             CleanupHandler cleanupHandler,
                                                             AlertPresenter& alerts)
    : revealHandler_(std::move(revealHandler)), cleanupHandler_(std::move(cleanupHandler)), alerts_(alerts) {
    // The frame has to exist before buildContent, which puts every widget into it.
    frame_ = std::make_unique<ToolWindow>(ToolWindow::Frame{
        .title = QStringLiteral("Find Duplicates"),
        .content = {720, 460},
        .minimum = QSize(560, 360),
        .listMinimum = 280,
    });
    buildContent();
}

// Defaulted here because destroying frame_ needs the full ToolWindow type, which the header only
// declares.
DuplicateScanWindowController::~DuplicateScanWindowController() = default;

void DuplicateScanWindowController::buildContent() {
    auto* folderField = new MiddleCutLabel(frame_->window());
    QPalette muted = folderField->palette();
    // MiddleCutLabel paints with the WindowText role, so that is the role to change to mute the
    // path.
    muted.setColor(QPalette::WindowText, toolToneColor(ToolTone::secondary, QApplication::palette()));
    folderField->setPalette(muted);
    // The member is a plain QLabel pointer because MiddleCutLabel is local to this file.
    // showFolder and folderText cast it back, which holds only while this stays its one
    // assignment.
    folderField_ = folderField;
    frame_->stack()->addWidget(folderField_);

    ToolTableModel::Source source;
    // Both callbacks read model_ when they are called, so rows and cells follow whatever model is
    // current. The range check in the cell callback answers a row outside it with an empty cell.
    source.rowCount = [this] { return int(model_.rows.size()); };
    source.cell = [this](int row, const std::string& column) -> ToolTableModel::Cell {
        if (row < 0 || row >= int(model_.rows.size()))
            return {};
        return reviewCell(model_.rows[std::size_t(row)], column);
    };
    tableModel_ = new ReviewTableModel(
        {
            {"name", QStringLiteral("Item"), 300, Qt::ElideMiddle},
            {"plan", QStringLiteral("Plan"), 70, Qt::ElideMiddle},
            {"location", QStringLiteral("Location"), 300, Qt::ElideMiddle},
        },
        std::move(source),
        [this](int row) {
            return row >= 0 && row < int(model_.rows.size()) && model_.rows[std::size_t(row)].isHeader;
        },
        this);
    tableView_ = frame_->addTable(tableModel_);
    tableView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view gets a new selection model whenever another model is set on it, so replacing the
    // table's model would mean connecting again.
    connect(tableView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DuplicateScanWindowController::tableViewSelectionDidChange);

    // The placeholder covers exactly the list, above it.
    emptyState_ = new EmptyStateView(
        QStringLiteral("doc.on.doc"), QStringLiteral("No duplicates found"),
        QStringLiteral("Every file in this folder is already unique, so there is nothing to clean up."));
    emptyState_->hide();
    // The table's place is noted before it is taken out, so the area holding both table and
    // placeholder can go back to the same spot. Both sit in grid cell 0,0, and the placeholder,
    // added second, lies on top. The stretch of 1 gives the area the spare height.
    const int listIndex = frame_->stack()->indexOf(tableView_);
    frame_->stack()->removeWidget(tableView_);
    auto* listArea = new QWidget(frame_->window());
    auto* listLayout = new QGridLayout(listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(tableView_, 0, 0);
    listLayout->addWidget(emptyState_, 0, 0);
    frame_->stack()->insertWidget(listIndex, listArea, 1);

    revealButton_ = frame_->makeButton(QStringLiteral("Reveal Selected"));
    auto* closeButton = frame_->makeButton(QStringLiteral("Close"));
    cleanupButton_ = frame_->makeButton(QStringLiteral("Clean Up\u2026"));
    connect(revealButton_, &QPushButton::clicked, this, &DuplicateScanWindowController::reveal);
    connect(closeButton, &QPushButton::clicked, this, &DuplicateScanWindowController::closePanel);
    connect(cleanupButton_, &QPushButton::clicked, this, &DuplicateScanWindowController::cleanUp);
    // Neither action has anything to work on yet: a selection enables the first, present the
    // second.
    revealButton_->setEnabled(false);
    cleanupButton_->setEnabled(false);
    frame_->addButtonRow({revealButton_, ToolWindow::flexibleSpace, closeButton, cleanupButton_});
    frame_->addStatusLine();
}

void DuplicateScanWindowController::showFolder() {
    static_cast<MiddleCutLabel*>(folderField_)->setFullText(qtText(currentFolder_));
}

// cleanupNote is left alone here, so a note set just before a rescan lasts until that scan's
// present.
void DuplicateScanWindowController::showScanning(const std::string& folder) {
    model_ = {};
    groups_.clear();
    currentFolder_ = folder;
    showFolder();
    frame_->setStatus(qtText(fmt::format("Scanning {} for duplicates\u2026", folder)));
    // Hidden although the model is now empty: before the scan ends, "No duplicates found" would be
    // a false answer.
    emptyState_->hide();
    tableModel_->reload();
    revealButton_->setEnabled(false);
    cleanupButton_->setEnabled(false);
    frame_->present();
}

void DuplicateScanWindowController::present(DuplicateReview::Model model,
                                            std::vector<DuplicateScan::Group> groups,
                                            const std::string& folder) {
    // Stored before reload, since the table reads its rows from here.
    model_ = std::move(model);
    groups_ = std::move(groups);
    currentFolder_ = folder;
    showFolder();
    std::string status = model_.isEmpty() ? fmt::format("No duplicate files in {}.", folder) : model_.summary;
    // With a note "N" and no duplicates in /x, the status reads "N  No duplicate files in /x.".
    // The reset keeps the note out of later scans.
    if (cleanupNote) {
        status = *cleanupNote + "  " + status;
        cleanupNote.reset();
    }
    frame_->setStatus(qtText(status));
    emptyState_->setVisible(model_.isEmpty());
    tableModel_->reload();
    // Whatever was selected belonged to the previous rows, so the button waits for a new
    // selection.
    revealButton_->setEnabled(false);
    cleanupButton_->setEnabled(model_.duplicateCount > 0);
}

std::vector<std::string> DuplicateScanWindowController::selectedFilePaths() const {
    std::vector<int> rows;
    for (const QModelIndex& index : tableView_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Qt promises no order for selected rows, so they are sorted. Picking row 5 and then row 2,
    // where 2 is a header, yields just the path of row 5.
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> paths;
    for (int row : rows) {
        if (row < 0 || row >= int(model_.rows.size()))
            continue;
        const auto& each = model_.rows[std::size_t(row)];
        if (!each.isHeader && !each.path.empty())
            paths.push_back(each.path);
    }
    return paths;
}

// Goes by paths, not by selected rows, so a selection of headers alone leaves the button off.
void DuplicateScanWindowController::tableViewSelectionDidChange() {
    revealButton_->setEnabled(!selectedFilePaths().empty());
}

void DuplicateScanWindowController::reveal() {
    // Asked again here because reveal is public and can be called without the button.
    const auto paths = selectedFilePaths();
    if (!paths.empty())
        revealHandler_(paths);
}

void DuplicateScanWindowController::cleanUp() {
    // Public too, so it repeats the conditions instead of relying on the button being disabled.
    if (model_.duplicateCount < 1 || groups_.empty() || currentFolder_.empty())
        return;
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.messageText = model_.duplicateCount == 1
                            ? "Move 1 duplicate file to the Trash?"
                            : fmt::format("Move {} duplicate files to the Trash?", model_.duplicateCount);
    // The re-check promised here is made by handleDuplicateCleanup; the text and that code have to
    // change together.
    alert.informativeText = "One copy of each group is kept and reclaims about " +
                            ReferenceFormat::humanBytes(model_.reclaimableBytes) +
                            ". Each file's contents are re-checked against the copy being kept just before "
                            "it is trashed, so only "
                            "exact duplicates are removed. Files move to the Trash and can be recovered.";
    alert.buttons = {"Move to Trash", "Cancel"};
    // An index into buttons: 1 is Cancel.
    alert.escapeButton = 1;

    frame_->window()->raise();
    frame_->window()->activateWindow();
    // Only button 0, Move to Trash, goes on; any other answer leaves everything as it was.
    if (alerts_.runModal(alert) != std::size_t(0))
        return;
    // Disabled before the handler runs, so a second click cannot ask for the same clean-up. The
    // next present enables it again if duplicates remain.
    cleanupButton_->setEnabled(false);
    // The handler gets references to this controller's own members, which the next showScanning
    // overwrites, so work that runs later must copy them.
    cleanupHandler_(groups_, currentFolder_);
}

void DuplicateScanWindowController::closePanel() {
    frame_->close();
}

QWidget* DuplicateScanWindowController::window() const {
    return frame_->window();
}

QString DuplicateScanWindowController::folderText() const {
    return static_cast<MiddleCutLabel*>(folderField_)->fullText();
}

QString DuplicateScanWindowController::statusText() const {
    return frame_->statusText();
}

bool DuplicateScanWindowController::isEmptyStateVisible() const {
    // isHidden tells whether the placeholder itself was hidden; isVisible would also be false
    // whenever the window is not on screen.
    return !emptyState_->isHidden();
}

} // namespace veltrip
