/*
 * Renames one item in a small window, checking the name as it is typed and offering one step of
 * undo. Showing a path reads the item into source_ and puts its name in the field; each change of
 * the text then plans a row, which sets the Rename button and the status line. A rename or an undo
 * passes one operation to the execute handler and, on success, moves path_ to the new place.
 * Whenever path_ changes, the source must be read again before the field is filled, because
 * filling it already validates against source_.
 */
#include "Veltrip/Rename/SingleFileRenameWindowController.h"

#include "Veltrip/Rename/BatchRenameSourceReader.h"

#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include "VeltripDesktop/PlainToolTip.h"
#include "VeltripPlatform/FileSystem.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <fmt/format.h>

namespace veltrip {

namespace {

// Ready gives an empty text, which clears the status line. The length limit in the too-long text
// comes from the item's own folder.
QString stateText(BatchRename::RowState state, const BatchRename::Source& source) {
    switch (state) {
    case BatchRename::RowState::ready:
        return {};
    case BatchRename::RowState::unchanged:
        return "Enter a different name to rename.";
    case BatchRename::RowState::missing:
        return "This item is no longer at its original location.";
    case BatchRename::RowState::illegalName:
        return "That name can't be used.";
    case BatchRename::RowState::nameTooLong:
        return QString::fromStdString(BatchRename::nameTooLongReason(source.folderNameMax));
    case BatchRename::RowState::collision:
        return "Collision";
    case BatchRename::RowState::targetExists:
        return "An item with that name already exists here.";
    case BatchRename::RowState::targetOccupiedBySelection:
        return "Target is selected";
    }
    // Reached only by a value outside the cases above.
    return {};
}

} // namespace

SingleFileRenameWindowController::SingleFileRenameWindowController(ExecuteHandler executeHandler)
    : executeHandler_(std::move(executeHandler)),
      frame_({.title = "Rename", .content = {460, 168}, .margins = {18, 16, 18, 16}}),
      source_("", false, false, std::nullopt) {
    // The controls must exist first: validate reads the name field and sets the Rename button.
    buildContent();
    validate(std::nullopt);
}

SingleFileRenameWindowController::~SingleFileRenameWindowController() = default;

void SingleFileRenameWindowController::buildContent() {
    frame_.stack()->setSpacing(8);
    auto* prompt = new QLabel("New name:");
    prompt->setTextFormat(Qt::PlainText);
    QPalette muted = prompt->palette();
    muted.setColor(QPalette::WindowText, toolToneColor(ToolTone::secondary, muted));
    prompt->setPalette(muted);
    frame_.stack()->addWidget(prompt);

    nameField_ = new QLineEdit;
    // textChanged also fires when the code sets the text, but not when the new text equals the
    // old. Going from /a/x.txt to /b/x.txt sends no signal, so callers that fill the field
    // validate for themselves too.
    connect(nameField_, &QLineEdit::textChanged, this, [this] { validate(std::nullopt); });
    frame_.stack()->addWidget(nameField_);

    folderField_ = new QLabel;
    // Plain text, so that a folder name that looks like markup is shown as it is.
    folderField_->setTextFormat(Qt::PlainText);
    QFont small = folderField_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    folderField_->setFont(small);
    folderField_->setPalette(muted);
    frame_.stack()->addWidget(folderField_);

    frame_.addStatusLine();

    undoButton_ = frame_.makeButton("Undo Last Rename");
    connect(undoButton_, &QPushButton::clicked, this, &SingleFileRenameWindowController::undoLastRename);
    auto* cancelButton = frame_.makeButton("Cancel");
    connect(cancelButton, &QPushButton::clicked, this, &SingleFileRenameWindowController::cancel);
    renameButton_ = frame_.makeButton("Rename");
    connect(renameButton_, &QPushButton::clicked, this, &SingleFileRenameWindowController::executeRename);
    frame_.addButtonRow({undoButton_, ToolWindow::flexibleSpace, cancelButton, renameButton_});
    frame_.setReturnButton(renameButton_);
    frame_.setEscapeButton(cancelButton);
    undoButton_->setEnabled(false);
}

// The text as displayed, which may have lost its middle; the whole path is in the tool tip.
QString SingleFileRenameWindowController::folderText() const {
    return folderField_->text();
}

void SingleFileRenameWindowController::reloadSource() {
    source_ = BatchRenameSourceReader::readWithoutDay(path_);
    // The folder line is a path: long ones lose their middle.
    const QString folder = QString::fromStdString(ReferenceFormat::parent(path_));
    folderField_->setToolTip(PlainToolTip::text(folder));
    // 424 is the content width of 460 less a margin of 18 on either side; a change to either must
    // be carried over here.
    folderField_->setText(folderField_->fontMetrics().elidedText(folder, Qt::ElideMiddle, 424));
}

void SingleFileRenameWindowController::showName() {
    nameField_->setText(QString::fromStdString(ReferenceFormat::name(path_)));
}

// Combines the source as last read with the text as it stands now, and gives the planner live disk
// checks, so a row is only as fresh as the call that made it.
BatchRename::Row SingleFileRenameWindowController::currentRow() const {
    return BatchRename::singleRename(
        source_, nameField_->text().toStdString(),
        [](const std::string& path) { return FileSystem::exists(path); },
        [](const std::string& a, const std::string& b) { return FileSystem::isSameItem(a, b); });
}

// A message replaces only the status text; the button follows the row in either case. The message
// lasts until the next change of the text, which validates without one.
void SingleFileRenameWindowController::validate(const std::optional<std::string>& message) {
    const BatchRename::Row row = currentRow();
    renameButton_->setEnabled(row.state == BatchRename::RowState::ready);
    if (message) {
        frame_.setStatus(QString::fromStdString(*message), ToolTone::secondary);
        return;
    }
    frame_.setStatus(stateText(row.state, source_),
                     BatchRename::blocksExecution(row.state) ? ToolTone::red : ToolTone::secondary);
}

// For "photo.jpg" only "photo" is selected, so typing keeps the extension. The stem is measured as
// a QString because the selection counts UTF-16 units, not UTF-8 bytes: "é" is one unit but two
// bytes.
void SingleFileRenameWindowController::selectNameStem() {
    nameField_->setFocus(Qt::OtherFocusReason);
    const QString name = nameField_->text();
    const FileOp::NameParts parts = FileOp::splitName(name.toStdString());
    if (parts.ext.empty())
        nameField_->selectAll();
    else
        nameField_->setSelection(0, static_cast<int>(QString::fromStdString(parts.stem).size()));
}

void SingleFileRenameWindowController::show(const std::string& path) {
    path_ = path;
    reloadSource();
    showName();
    // An undo kept from the item shown before would rename that one, not this one.
    lastUndo_.reset();
    undoButton_->setEnabled(false);
    validate(std::nullopt);
    frame_.present();
    // Comes after showName, since setting the text drops any selection.
    selectNameStem();
}

void SingleFileRenameWindowController::executeRename() {
    // Planned again instead of relying on the button, as the disk may have changed since the last
    // keystroke.
    const BatchRename::Row row = currentRow();
    if (row.state != BatchRename::RowState::ready) {
        validate(std::nullopt);
        return;
    }
    const auto reports = executeHandler_({{row.source, row.destination}});
    // No report at all means the handler ran nothing, as when the delegate is gone.
    if (reports.empty()) {
        validate("Rename failed.");
        return;
    }
    const auto& report = reports.front();
    if (!report.completed) {
        validate(report.error.value_or("Rename failed."));
        return;
    }
    path_ = report.destination;
    lastUndo_ = BatchRename::RenameOp{report.destination, row.source};
    reloadSource();
    showName();
    undoButton_->setEnabled(true);
    // Must come last: filling the field can validate without a message and would wipe this one.
    validate(fmt::format("Renamed to {}.", ReferenceFormat::name(path_)));
}

// A failed undo returns before lastUndo_ is cleared, so it can be tried again. A successful one
// clears it and leaves nothing to redo.
void SingleFileRenameWindowController::undoLastRename() {
    if (!lastUndo_)
        return;
    const auto reports = executeHandler_({*lastUndo_});
    if (reports.empty()) {
        validate("Undo failed.");
        return;
    }
    const auto& report = reports.front();
    if (!report.completed) {
        validate(report.error.value_or("Undo failed."));
        return;
    }
    path_ = report.destination;
    lastUndo_.reset();
    undoButton_->setEnabled(false);
    reloadSource();
    showName();
    validate(fmt::format("Renamed back to {}.", ReferenceFormat::name(path_)));
}

// Only closes the window; a rename already made stays.
void SingleFileRenameWindowController::cancel() {
    frame_.close();
}

} // namespace veltrip
