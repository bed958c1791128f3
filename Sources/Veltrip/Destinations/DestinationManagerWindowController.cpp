/*
 * Builds the window that lists the favourite destinations and carries out its buttons. An edit
 * takes the selected row, computes a changed list from records_ and hands it to save, which writes
 * it and reloads; reload reads the store into records_ and redraws the table and status line.
 * Table rows and records_ share their indexes, so the two must be refreshed together. Adding the
 * file manager's folder is the one step that waits for an answer, which comes through a callback
 * and may arrive after the window is gone.
 */
#include "Veltrip/Destinations/DestinationManagerWindowController.h"

#include "Veltrip/EmptyStateView.h"
#include "Veltrip/PanelWindow.h"
#include "Veltrip/QtText.h"
#include "Veltrip/WindowChrome.h"

#include "VeltripCore/SetupHealth/SetupHealthPolicy.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <fmt/format.h>
#include <sys/stat.h>

namespace veltrip {

namespace {

// Names for the columns kept in the header items under Qt::UserRole, apart from the titles the
// user sees.
constexpr const char* labelColumn = "label";
constexpr const char* pathColumn = "path";

// stat follows symbolic links, so a link to a folder counts as a folder. Any failure of stat gives
// false, whether the path is missing or a folder above it can't be searched.
bool isExistingDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Reading the file manager's folder needs no permission on this desktop, so there are no settings
// to open: the alert only explains.
void explainRefusedAccess(const FileManagerName& fileManager) {
    QMessageBox alert;
    alert.setText(qtText("Veltrip can\u2019t read the folder open in " + fileManager.inSentence()));
    alert.setInformativeText(qtText("To add the folder open in " + fileManager.inSentence() + ", click " +
                                    SetupHealthPolicy::setUpFileManagerAction(fileManager) +
                                    " in Setup Health\u2019s Automation row, then try again."));
    alert.addButton("Cancel", QMessageBox::RejectRole);
    alert.exec();
}

} // namespace

std::optional<std::string>
DestinationManagerWindowController::askRename(const Favorites::Destination& record) {
    QInputDialog dialog;
    dialog.setWindowTitle("Rename Favorite");
    // The question itself, with the path below it as the alert's informative text.
    dialog.setLabelText("Rename Favorite\n" + QString::fromStdString(record.path));
    // Paths can hold characters that look like markup; plain text shows them as they are. The
    // label is looked up after setLabelText has given the dialog its text.
    if (auto* label = dialog.findChild<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    // The field starts with the current label, so accepting without typing returns that label
    // unchanged.
    dialog.setTextValue(QString::fromStdString(record.displayLabel()));
    dialog.setOkButtonText("Rename");
    dialog.setCancelButtonText("Cancel");
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted empty field comes back as an empty string, which the caller can tell from the
    // nullopt of a cancel.
    return dialog.textValue().toStdString();
}

DestinationManagerWindowController::DestinationManagerWindowController(FolderReader readCurrentFinderFolder)
    : DestinationManagerWindowController(std::move(readCurrentFinderFolder),
                                         Prompts{askRename, explainRefusedAccess}) {}

DestinationManagerWindowController::DestinationManagerWindowController(FolderReader readCurrentFinderFolder,
                                                                       Prompts prompts)
    : readCurrentFinderFolder_(std::move(readCurrentFinderFolder)), prompts_(std::move(prompts)) {
    window_ = new PanelWindow;
    window_->setWindowTitle("Destinations");
    window_->setJoinsAllSpaces(true);
    window_->resize(620, 360);
    // The content has to exist first: setFileManagerName writes to the add button, and reload
    // fills the table, the placeholder and the status line.
    buildContent();
    setFileManagerName({});
    useContentMinimumSize(window_, QSize(520, 280));
    reload(std::nullopt);
}

void DestinationManagerWindowController::setFileManagerName(const FileManagerName& fileManager) {
    // Kept because later messages name the file manager too; an answer that arrives after a change
    // of name uses the new one.
    fileManager_ = fileManager;
    addCurrentFolderButton_->setText(qtText("Add " + fileManager.beforeNounInTitle() + " Folder"));
    addCurrentFolderButton_->setToolTip(
        qtText("Add the folder open in " + fileManager.inSentence() + " to the destinations."));
}

DestinationManagerWindowController::~DestinationManagerWindowController() {
    // The window is made without a parent, so it is deleted here, and its child widgets go with
    // it. If something else has already destroyed it, the QPointer is null and the delete does
    // nothing.
    delete window_.data();
}

void DestinationManagerWindowController::buildContent() {
    tableView_ = new QTableWidget(0, 2, window_);
    tableView_->setHorizontalHeaderLabels({"Name", "Path"});
    tableView_->horizontalHeaderItem(0)->setData(Qt::UserRole, labelColumn);
    tableView_->horizontalHeaderItem(1)->setData(Qt::UserRole, pathColumn);
    tableView_->setColumnWidth(0, 180);
    tableView_->setColumnWidth(1, 360);
    tableView_->horizontalHeader()->setStretchLastSection(true);
    tableView_->verticalHeader()->hide();
    tableView_->setAlternatingRowColors(true);
    // selectedRow takes the first selected row as the whole selection, which holds only while one
    // row at a time can be selected.
    tableView_->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // No editing in place: a typed change in a cell would reach neither records_ nor the store.
    tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView_->setTextElideMode(Qt::ElideMiddle);
    tableView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tableView_->setMinimumHeight(170);

    emptyState_ = new EmptyStateView(
        "folder.badge.plus", "No saved destinations",
        "Save folders you use often as one-click destinations to move or copy files there from anywhere.",
        window_);
    // Clicks go to the list underneath.
    emptyState_->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyState_->hide();
    // Both in one cell: the placeholder covers the list exactly.
    auto* listArea = new QGridLayout;
    listArea->setContentsMargins(0, 0, 0, 0);
    listArea->addWidget(tableView_, 0, 0);
    listArea->addWidget(emptyState_, 0, 0);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Made without a title, as setFileManagerName supplies it once the content is built.
    addCurrentFolderButton_ = button(QString(), &DestinationManagerWindowController::addCurrentFinderFolder);
    row->addWidget(addCurrentFolderButton_);
    row->addWidget(button("Rename…", &DestinationManagerWindowController::renameSelected));
    row->addWidget(button("Move Up", &DestinationManagerWindowController::moveSelectedUp));
    row->addWidget(button("Move Down", &DestinationManagerWindowController::moveSelectedDown));
    row->addWidget(button("Remove", &DestinationManagerWindowController::removeSelected));
    row->addWidget(button("Validate", &DestinationManagerWindowController::validateFavorites));
    row->addStretch(1);
    row->addWidget(button("Close", &DestinationManagerWindowController::closePanel));

    statusField_ = new QLabel(window_);
    statusField_->setTextFormat(Qt::PlainText);
    QFont small = statusField_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    statusField_->setFont(small);
    statusField_->setForegroundRole(QPalette::PlaceholderText);
    statusField_->setWordWrap(true);
    // Room for two lines and 2 pixels more: a line spacing of 14 gives a limit of 30. A longer
    // message is cut off instead of pushing the table up.
    statusField_->setMaximumHeight(statusField_->fontMetrics().lineSpacing() * 2 + 2);

    auto* stack = new QVBoxLayout(window_);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(12);
    stack->addLayout(listArea, 1);
    stack->addLayout(row);
    stack->addWidget(statusField_);
}

QPushButton*
DestinationManagerWindowController::button(const QString& title,
                                           void (DestinationManagerWindowController::*action)()) {
    auto* made = new QPushButton(title, window_);
    made->setAutoDefault(false);
    // The action is a member function pointer used as the slot, with this object as receiver, so
    // the connection ends when the controller is destroyed.
    connect(made, &QPushButton::clicked, this, action);
    buttons_.push_back(made);
    return made;
}

// In the order they were made, which is their order in the row: the add button first, Close last.
std::vector<QPushButton*> DestinationManagerWindowController::buttons() const {
    return buttons_;
}

void DestinationManagerWindowController::showWindow() {
    // Reads the store again on each showing, so changes made elsewhere while the window was closed
    // appear.
    reload(std::nullopt);
    window_->orderFrontRegardless();
    window_->activateWindow();
}

void DestinationManagerWindowController::reload(const std::optional<std::string>& message) {
    records_ = Favorites::loadRecords();
    showRecords(message);
}

void DestinationManagerWindowController::showRecords(const std::optional<std::string>& message) {
    tableView_->clearContents();
    // The row count follows records_ before the items are set, as setItem needs an existing row.
    // The table takes ownership of the items and deletes those it drops.
    tableView_->setRowCount(static_cast<int>(records_.size()));
    for (std::size_t index = 0; index < records_.size(); ++index) {
        const int row = static_cast<int>(index);
        tableView_->setItem(row, 0,
                            new QTableWidgetItem(QString::fromStdString(records_[index].displayLabel())));
        tableView_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(records_[index].path)));
    }
    // The placeholder follows the records alone; a message changes only the status line, so both
    // can show at once.
    emptyState_->setVisible(records_.empty());
    std::string status;
    if (message)
        status = *message;
    else if (records_.empty())
        status = "No favorite destinations.";
    else
        status = fmt::format("{} favorite destination(s).", records_.size());
    statusField_->setText(QString::fromStdString(status));
}

void DestinationManagerWindowController::save(const std::vector<Favorites::Destination>& records,
                                              const std::string& message) {
    // A failed write shows up as whatever the store still holds.
    Favorites::saveRecords(records);
    // records_ is not assigned from the new list here; it changes only through what reload reads
    // back.
    reload(message);
}

void DestinationManagerWindowController::addCurrentFinderFolder() {
    // One request at a time: clicks made while an answer is pending are dropped.
    if (readingFinderFolder_)
        return;
    // Set before the call because the reader may answer at once. Set afterwards, it would undo the
    // reset made in the callback and the button would stay blocked.
    readingFinderFolder_ = true;
    readCurrentFinderFolder_(
        [self = QPointer<DestinationManagerWindowController>(this)](CurrentFinderFolder answer) {
            // The answer can outlive this object; the QPointer is then null and the answer is
            // dropped.
            if (self.isNull())
                return;
            self->readingFinderFolder_ = false;
            switch (answer.kind) {
            case CurrentFinderFolder::Kind::noFolder:
                self->reload(self->fileManager_.atSentenceStart() +
                             " isn\u2019t showing a folder in its front window. Open a folder in " +
                             self->fileManager_.inSentence() + ", then try again.");
                return;
            case CurrentFinderFolder::Kind::accessRefused:
                // The status line is set before the prompt, so it already shows behind a modal
                // alert and stays after the alert closes.
                self->reload("Can\u2019t read the folder open in " + self->fileManager_.inSentence() +
                             ": Setup Health\u2019s Automation row sets it up.");
                // This prompt may be left empty, and calling an empty std::function would throw.
                if (self->prompts_.offerAutomationSettings)
                    self->prompts_.offerAutomationSettings(self->fileManager_);
                return;
            case CurrentFinderFolder::Kind::folder: {
                const auto updated = Favorites::addFavorite(answer.path, self->records_);
                // An unchanged count is taken to mean the folder was already listed: three records
                // before and three after say so, while four after report an addition. The list is
                // saved in both cases.
                const std::string message = updated.size() == self->records_.size()
                                                ? "Destination already exists."
                                                : "Added " + Favorites::defaultLabel(answer.path) + ".";
                self->save(updated, message);
                return;
            }
            }
        });
}

std::optional<int> DestinationManagerWindowController::selectedRow() const {
    const auto selected = tableView_->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.front().row();
}

void DestinationManagerWindowController::selectRow(int row) {
    tableView_->selectRow(row);
}

std::optional<Favorites::Destination> DestinationManagerWindowController::selectedRecord() const {
    const auto row = selectedRow();
    // Checks the row against records_ before indexing. The record is returned as a copy, so it
    // stays valid when a reload replaces records_.
    if (!row || *row < 0 || *row >= static_cast<int>(records_.size()))
        return std::nullopt;
    return records_[static_cast<std::size_t>(*row)];
}

void DestinationManagerWindowController::renameSelected() {
    const auto record = selectedRecord();
    if (!record) {
        reload("Select a destination to rename.");
        return;
    }
    // A modal prompt keeps events running, so records_ may be reloaded before it returns, for
    // instance by a pending folder answer. The rename therefore goes by the copied record's id and
    // not by its row.
    const auto label = prompts_.rename(*record);
    if (!label)
        return;
    save(Favorites::renameFavorite(record->id, *label, records_), "Renamed destination.");
}

void DestinationManagerWindowController::moveSelectedUp() {
    moveSelected(-1);
}

void DestinationManagerWindowController::moveSelectedDown() {
    moveSelected(+1);
}

void DestinationManagerWindowController::moveSelected(int delta) {
    const auto row = selectedRow();
    const int count = static_cast<int>(records_.size());
    if (!row || *row < 0 || *row >= count)
        return;
    // A step past either end does nothing: row 0 moved by -1 gives -1, and row 2 of three moved by
    // +1 gives 3, which equals the count.
    const int target = *row + delta;
    if (target < 0 || target >= count)
        return;
    save(Favorites::moveFavorite(*row, target, records_), "Reordered destinations.");
    // Saving has rebuilt the table, so the row is selected at its new place, and pressing the
    // button again carries the same destination further.
    selectRow(target);
}

void DestinationManagerWindowController::removeSelected() {
    const auto record = selectedRecord();
    if (!record) {
        reload("Select a destination to remove.");
        return;
    }
    save(Favorites::removeFavorite(record->id, records_), "Removed " + record->displayLabel() + ".");
}

void DestinationManagerWindowController::validateFavorites() {
    // Only looks and reports; a missing destination stays in the list until the user removes it.
    // Two missing ones labelled Photos and Work give "2 destination(s) need attention: Photos,
    // Work".
    const auto missing = Favorites::missingFavorites(records_, isExistingDirectory);
    if (missing.empty()) {
        reload("All favorite destinations are available.");
        return;
    }
    std::string labels;
    for (const auto& record : missing) {
        if (!labels.empty())
            labels += ", ";
        labels += record.displayLabel();
    }
    reload(fmt::format("{} destination(s) need attention: {}", missing.size(), labels));
}

void DestinationManagerWindowController::closePanel() {
    window_->close();
}

QString DestinationManagerWindowController::statusText() const {
    return statusField_->text();
}

bool DestinationManagerWindowController::isPlaceholderVisible() const {
    // isHidden tells whether the placeholder itself was hidden, so the answer is right even while
    // the window is closed; isVisible would then be false in either case.
    return !emptyState_->isHidden();
}

} // namespace veltrip
