/*
 * Drives the batch rename window: it turns a list of paths and the controls' settings into a
 * previewed plan, has the plan executed, and can reverse the last batch. Paths are read into
 * sources_, from which planner_ builds plan_; the table, the status line and the Rename button all
 * follow plan_. For large batches, typing is planned on a second thread that uses planner_ and
 * folderNames_, so that thread must be waited for before either is used or replaced. After a
 * rename or an undo, the handler's reports give the new paths and everything is read again. While
 * filling_ is set, changes made to the controls by code start no planning.
 */
#include "Veltrip/Rename/BatchRenameWindowController.h"

#include "Veltrip/ControlChanges.h"
#include "Veltrip/QtText.h"

#include "VeltripCore/Foundation/Date.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/PathText.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripCore/StoredLists/RenamePresets.h"

#include "VeltripDesktop/ControlTitle.h"
#include "VeltripDesktop/PlainToolTip.h"
#include "VeltripPlatform/AlertPresenter.h"
#include "VeltripPlatform/FileSystem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <utility>

namespace veltrip {

namespace {

// Indexed by Mode: the position of a title is also its button's id, which mode() casts back. A new
// mode must take the same position in both.
constexpr std::array<const char*, 8> modeTitles = {"Name", "Find", "Prefix", "Number",
                                                   "Ext",  "Date", "Clean",  "Each"};
// Indexed by grid row, not by mode. The controls array in buildContent() and the shown array in
// applyFieldVisibility() must keep this same order.
constexpr std::array<const char*, 8> gridLabels = {"Name",      "Find",      "Prefix",   "Start",
                                                   "Separator", "Extension", "Date Sep", "Date From"};
constexpr const char* cleanHelp =
    "Removes extra spaces from each name: trims the ends and collapses runs of spaces.";
constexpr const char* eachHelp =
    "Type a new name for each file in the New Name column below. Leave a row blank to keep its current name.";

// A whole number as typed, blanks around it allowed.
std::optional<std::int64_t> wholeNumber(const QString& text) {
    const std::string trimmed = Text::trimmed(text.toStdString());
    std::int64_t value = 0;
    const char* end = trimmed.data() + trimmed.size();
    // The whole text must be consumed and fit 64 bits. " 12 " gives 12 and "-3" gives -3, while
    // "12a", "+5", an empty field and an overflowing number give nothing.
    const auto [stop, error] = std::from_chars(trimmed.data(), end, value);
    if (trimmed.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

ToolTone toneOf(BatchRename::RowState state) {
    if (BatchRename::blocksExecution(state))
        return ToolTone::red;
    return state == BatchRename::RowState::unchanged ? ToolTone::secondary : ToolTone::label;
}

std::string presetMessage(const char* opening, const std::string& name) {
    return fmt::format("{} \"{}\".", opening, name);
}

} // namespace

BatchRenameWindowController::BatchRenameWindowController(ExecuteHandler executeHandler,
                                                         RevealHandler revealHandler, AlertPresenter& alerts)
    : executeHandler_(std::move(executeHandler)), revealHandler_(std::move(revealHandler)), alerts_(alerts),
      frame_({.title = "Batch Rename",
              .content = {820, 560},
              .minimum = QSize(720, 440),
              .listMinimum = 250,
              .fitted = true}) {
    // The table takes its row count and its cells from plan_ through these callbacks, so every
    // change to plan_ has to be followed by a reload or refresh of the model. Only the New Name
    // column in Each mode can be edited.
    model_ = std::make_unique<ToolTableModel>(
        std::vector<ToolTableModel::Column>{
            {.identifier = "oldName", .title = "Current Name", .width = 210},
            {.identifier = "newName", .title = "New Name", .width = 230},
            {.identifier = "status", .title = "Status", .width = 130},
            {.identifier = "path", .title = "Folder", .width = 230, .elide = Qt::ElideMiddle}},
        ToolTableModel::Source{
            .rowCount = [this] { return static_cast<int>(plan_.rows.size()); },
            .cell = [this](int row, const std::string& column) { return cell(row, column); },
            .isEditable = [this](int,
                                 const std::string& column) { return mode() == each && column == "newName"; },
            .edited = [this](int row, const std::string&,
                             const QString& text) { perFileNameCommitted(row, text); }});
    // buildContent() sets default texts after the fields are connected. Without this flag the
    // first of them would start a plan while planner_ is still empty.
    filling_ = true;
    buildContent();
    filling_ = false;
    frame_.onClose([this] { windowWillClose(); });
    // A planner over no sources, so that planning is possible before the first show():
    // recomputePlan() dereferences planner_ without a check.
    planner_.emplace(sources_);
    applyFieldVisibility();
    replanAndShow(std::nullopt);
}

BatchRenameWindowController::~BatchRenameWindowController() {
    // The background plan works on members of this object, so it has to end before they are
    // destroyed.
    abandonTypingPlan();
}

// Creates a text field whose edits go through replanForTyping(), which keeps the table's selection
// and may plan in the background. The field has no parent until the grid's layout adopts it.
QLineEdit* BatchRenameWindowController::makeField() {
    auto* field = new QLineEdit;
    connect(field, &QLineEdit::textChanged, this, [this] {
        if (!filling_)
            replanForTyping();
    });
    return field;
}

void BatchRenameWindowController::buildContent() {
    frame_.addHeader("square.and.pencil", "Batch Rename",
                     "Preview every new name before renaming, and undo the whole batch at once.");

    auto* modes = new QWidget;
    auto* modesRow = new QHBoxLayout(modes);
    modesRow->setContentsMargins(0, 0, 0, 0);
    modesRow->setSpacing(0);
    transformControl_ = new QButtonGroup(modes);
    transformControl_->setExclusive(true);
    for (int index = 0; index < static_cast<int>(modeTitles.size()); ++index) {
        auto* segment = new QToolButton;
        segment->setText(modeTitles[index]);
        segment->setCheckable(true);
        segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The index becomes the button's id, and so the Mode value.
        transformControl_->addButton(segment, index);
        modesRow->addWidget(segment);
    }
    modesRow->addStretch(1);
    transformControl_->button(name)->setChecked(true);
    ControlChanges::onChoice(transformControl_, this, [this] {
        if (!filling_)
            transformChanged();
    });

    nameField_ = makeField();
    nameField_->setPlaceholderText("e.g. Vacation");
    findField_ = makeField();
    replacementField_ = makeField();
    prefixField_ = makeField();
    suffixField_ = makeField();
    numberStartField_ = makeField();
    // This default and the padding's below are the same values currentFields() falls back to when
    // the text is not a number.
    numberStartField_->setText("1");
    numberPaddingField_ = makeField();
    numberPaddingField_->setText("2");
    separatorField_ = makeField();
    separatorField_->setText(" - ");
    dateSeparatorField_ = makeField();
    dateSeparatorField_->setText(" - ");
    extensionCasePopup_ = new QComboBox;
    extensionCasePopup_->addItems({"Lowercase Extension", "Uppercase Extension"});
    connect(extensionCasePopup_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            transformChanged();
    });
    dateSourcePopup_ = new QComboBox;
    dateSourcePopup_->addItems({"Photo taken (EXIF)", "File modified"});
    // The day is part of each source, not of the transform, so another date source means reading
    // the items again; a new plan alone would keep the old days.
    connect(dateSourcePopup_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            refresh();
    });

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(7);
    grid->setColumnMinimumWidth(1, 180);
    grid->setColumnMinimumWidth(3, 180);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // One entry per grid row, in the order of gridLabels. The first widget of an entry is the one
    // the row's label belongs to; later ones bring their own label.
    const std::array<std::vector<QWidget*>, 8> controls = {{
        {nameField_},
        {findField_, ToolWindow::makeFormLabel("Replace", replacementField_), replacementField_},
        {prefixField_, ToolWindow::makeFormLabel("Suffix", suffixField_), suffixField_},
        {numberStartField_, ToolWindow::makeFormLabel("Padding", numberPaddingField_), numberPaddingField_},
        {separatorField_},
        {extensionCasePopup_},
        {dateSeparatorField_},
        {dateSourcePopup_},
    }};
    for (int row = 0; row < 8; ++row) {
        QLabel* label = ToolWindow::makeFormLabel(gridLabels[row], controls[row].front());
        grid->addWidget(label, row, 0);
        // The row's label is stored along with its controls, so that applyFieldVisibility() hides
        // and shows the row as a whole.
        gridRows_[row].push_back(label);
        int column = 1;
        for (QWidget* control : controls[row]) {
            grid->addWidget(control, row, column++);
            gridRows_[row].push_back(control);
        }
    }

    replaceNameCheckbox_ = new QCheckBox("Number replaces the whole name (report.jpg becomes 01.jpg)");
    connect(replaceNameCheckbox_, &QCheckBox::toggled, this, [this] {
        if (!filling_)
            transformChanged();
    });
    modeHelpLabel_ = new QLabel;
    modeHelpLabel_->setTextFormat(Qt::PlainText);
    QFont small = modeHelpLabel_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    modeHelpLabel_->setFont(small);
    modeHelpLabel_->setWordWrap(true);
    // Limits the help text to two lines. The metrics must be taken after setFont(), or the height
    // would be that of the larger font.
    modeHelpLabel_->setMaximumHeight(modeHelpLabel_->fontMetrics().lineSpacing() * 2 + 2);
    QPalette muted = modeHelpLabel_->palette();
    muted.setColor(QPalette::WindowText, toolToneColor(ToolTone::secondary, muted));
    modeHelpLabel_->setPalette(muted);

    auto* controlsColumn = new QWidget;
    auto* column = new QVBoxLayout(controlsColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(modes);
    column->addLayout(grid);
    column->addWidget(replaceNameCheckbox_);
    column->addWidget(modeHelpLabel_);
    frame_.addCard(controlsColumn);

    tableView_ = frame_.addTable(model_.get());

    undoButton_ = frame_.makeButton("Undo Last Rename");
    connect(undoButton_, &QPushButton::clicked, this, &BatchRenameWindowController::undoLastRename);
    auto* refreshButton = frame_.makeButton("Refresh");
    connect(refreshButton, &QPushButton::clicked, this, &BatchRenameWindowController::refresh);
    presetsButton_ = frame_.makeButton("Presets");
    presetsMenu_ = new QMenu(presetsButton_);
    presetsMenu_->setToolTipsVisible(true);
    presetsButton_->setMenu(presetsMenu_);
    // Filled anew at each opening, so the menu shows the presets as they are stored at that
    // moment.
    connect(presetsMenu_, &QMenu::aboutToShow, this, &BatchRenameWindowController::rebuildPresetsMenu);
    auto* cancelButton = frame_.makeButton("Cancel");
    connect(cancelButton, &QPushButton::clicked, this, &BatchRenameWindowController::cancel);
    executeButton_ = frame_.makeButton("Rename");
    connect(executeButton_, &QPushButton::clicked, this, &BatchRenameWindowController::executeRename);
    frame_.addButtonRow({undoButton_, refreshButton, presetsButton_, ToolWindow::flexibleSpace, cancelButton,
                         executeButton_});
    frame_.setReturnButton(executeButton_);
    frame_.addStatusLine();
    undoButton_->setEnabled(false);
}

BatchRenameWindowController::Mode BatchRenameWindowController::mode() const {
    // checkedId() is -1 when no button is checked; that counts as Name.
    const int id = transformControl_->checkedId();
    return id < 0 ? name : static_cast<Mode>(id);
}

QAbstractButton* BatchRenameWindowController::modeButton(Mode mode) const {
    return transformControl_->button(mode);
}

// Asks whether the row was hidden on purpose, not whether it is on screen, so the answer also
// holds while the window is closed. The row's first widget speaks for the whole row; an unknown
// label gives false.
bool BatchRenameWindowController::isGridRowVisible(const QString& label) const {
    for (std::size_t row = 0; row < gridLabels.size(); ++row) {
        if (label == gridLabels[row])
            return !gridRows_[row].front()->isHidden();
    }
    return false;
}

void BatchRenameWindowController::setMode(Mode mode) {
    // The button's own change signal is silenced, and transformChanged() is called once below,
    // even when the mode was already the checked one.
    filling_ = true;
    transformControl_->button(mode)->setChecked(true);
    filling_ = false;
    transformChanged();
}

void BatchRenameWindowController::applyFieldVisibility() {
    const Mode current = mode();
    // A number that replaces the whole name has nothing to be separated from, so the separator row
    // goes away in that case.
    const bool separatorShown = current == name || (current == number && !replaceNameCheckbox_->isChecked());
    // One flag per grid row, in the order of gridLabels. Name mode shows rows 0, 3 and 4 (Name,
    // Start, Separator); Date mode shows rows 6 and 7; Clean and Each show none and have the help
    // text instead.
    const std::array<bool, 8> shown = {
        current == name, current == find, current == prefix, current == name || current == number,
        separatorShown,  current == ext,  current == date,   current == date};
    for (std::size_t row = 0; row < gridRows_.size(); ++row) {
        for (QWidget* widget : gridRows_[row])
            widget->setHidden(!shown[row]);
    }
    replaceNameCheckbox_->setHidden(current != number);
    modeHelpLabel_->setHidden(current != clean && current != each);
    modeHelpLabel_->setText(current == clean ? cleanHelp : current == each ? eachHelp : "");
    // Showing or hiding rows changes the height the controls need, so a window already on screen
    // is fitted again.
    if (window()->isVisible())
        frame_.fitToScreen();
}

void BatchRenameWindowController::reloadSources() {
    // A background plan may still be reading folderNames_ and planner_, both replaced below.
    abandonTypingPlan();
    const auto daySource = dateSourcePopup_->currentIndex() == 0
                               ? BatchRenameSourceReader::DaySource::photoTaken
                               : BatchRenameSourceReader::DaySource::fileModified;
    sources_ = BatchRenameSourceReader::read(paths_, daySource);
    std::vector<std::string> sourcePaths;
    sourcePaths.reserve(sources_.size());
    for (const auto& source : sources_)
        sourcePaths.push_back(source.path);
    folderNames_ = FolderNamesSnapshot::read(sourcePaths);
    // plan_ still describes the previous sources after this, so the caller must make a new plan
    // before the table or tooLongNote() pairs its rows with sources_.
    planner_.emplace(sources_);
}

BatchRename::Fields BatchRenameWindowController::currentFields() const {
    BatchRename::Fields fields;
    const Mode current = mode();
    // The modes before Each must have the same numeric values as Fields::Kind; fillControls()
    // relies on this in the other direction. Each has no kind of its own, so Name stands in, and
    // recomputePlan() handles Each without these fields.
    fields.kind =
        current < each ? static_cast<BatchRename::Fields::Kind>(current) : BatchRename::Fields::Kind::name;
    fields.name = nameField_->text().toStdString();
    fields.find = findField_->text().toStdString();
    fields.replacement = replacementField_->text().toStdString();
    fields.prefix = prefixField_->text().toStdString();
    fields.suffix = suffixField_->text().toStdString();
    // An unreadable number is replaced by its default, so the preview still has something to show.
    // numberFieldError() reports it separately and keeps Rename disabled.
    fields.numberStart = wholeNumber(numberStartField_->text()).value_or(1);
    fields.numberPadding = wholeNumber(numberPaddingField_->text()).value_or(2);
    fields.separator = separatorField_->text().toStdString();
    fields.numberReplacesName = replaceNameCheckbox_->isChecked();
    fields.extensionCase = extensionCasePopup_->currentIndex() == 1 ? BatchRename::ExtensionCase::upper
                                                                    : BatchRename::ExtensionCase::lower;
    fields.dateSeparator = dateSeparatorField_->text().toStdString();
    return fields;
}

std::optional<std::string> BatchRenameWindowController::numberFieldError() const {
    // Only Name and Number show the number fields. A half-typed Start left behind in one of them
    // must not block a rename in Find mode, where the user could not see it.
    if (mode() != name && mode() != number)
        return std::nullopt;
    if (!wholeNumber(numberStartField_->text()))
        return "Start must be a whole number.";
    if (!wholeNumber(numberPaddingField_->text()))
        return "Padding must be a whole number.";
    return std::nullopt;
}

void BatchRenameWindowController::recomputePlan() {
    // The background plan uses the same planner_, so it has to end before planning here.
    abandonTypingPlan();
    const BatchRename::DestinationExists exists = [this](const std::string& path) {
        return folderNames_.exists(path);
    };
    const BatchRename::SameItem sameItem = [](const std::string& a, const std::string& b) {
        return FileSystem::isSameItem(a, b);
    };
    if (mode() == each) {
        std::vector<std::optional<std::string>> names;
        // The planner gets one entry per source, in source order. A row nobody typed in is passed
        // as an empty optional, not as an empty name.
        names.reserve(sources_.size());
        for (const auto& source : sources_) {
            const auto typed = perFileNameOverrides_.find(source.path);
            names.push_back(typed == perFileNameOverrides_.end() ? std::nullopt
                                                                 : std::optional<std::string>(typed->second));
        }
        planner_->plan(names, exists, sameItem, plan_);
        return;
    }
    replaceNameCheckbox_->setEnabled(mode() == number);
    planner_->plan(currentFields().transform(), exists, sameItem, plan_);
}

// Brings the buttons and the status line in step with plan_. The first text that applies wins: a
// number error, then the caller's message, then an empty selection, blocked rows, no changes, and
// last the count of ready items. With "x" in Start, even a message such as "Applied preset" gives
// way to the number error. The note on left-out items is appended to whichever text won.
void BatchRenameWindowController::updateExecuteAndStatus(const std::optional<std::string>& message) {
    const auto numberError = numberFieldError();
    // The plan alone is not enough: with an unreadable number it was made from the default, and
    // may look ready to run.
    executeButton_->setEnabled(!numberError && plan_.canExecute());
    undoButton_->setEnabled(!lastUndoOperations_.empty());
    std::string status;
    if (numberError)
        status = *numberError;
    else if (message)
        status = *message;
    else if (sources_.empty())
        status = "No selection came from " + fileManager_.inSentence() + ".";
    else if (plan_.blockingCount() >= 1)
        status =
            fmt::format("{} row(s) need attention before renaming.{}", plan_.blockingCount(), tooLongNote());
    else if (plan_.operations.empty() && mode() == each)
        status = "Type a new name for any file in the New Name column, then Rename. Blank rows keep their "
                 "current name.";
    else if (plan_.operations.empty())
        status = "Preview has no changes. Undo will be available after a successful rename.";
    else
        status =
            fmt::format("{} item(s) ready. Undo will rename them back while those paths remain available.",
                        plan_.operations.size());
    if (leftOut_ > 0)
        status += " " + PathText::renameNote(leftOut_);
    frame_.setStatus(qtText(status));
}

std::string BatchRenameWindowController::tooLongNote() const {
    const auto tooLong = std::find_if(plan_.rows.begin(), plan_.rows.end(), [](const BatchRename::Row& row) {
        return row.state == BatchRename::RowState::nameTooLong;
    });
    if (tooLong == plan_.rows.end())
        return {};
    // Rows and sources share their index, so the row's position finds the source whose folder sets
    // the limit. Only the first name that is too long is explained, even if other folders have
    // other limits.
    const auto index = static_cast<std::size_t>(tooLong - plan_.rows.begin());
    return " " + BatchRename::nameTooLongReason(sources_[index].folderNameMax);
}

// Plans on the calling thread and reloads the whole table; used for everything but typing. The
// message lasts until the next update, since typing passes none and brings back the general
// status.
void BatchRenameWindowController::replanAndShow(const std::optional<std::string>& message) {
    recomputePlan();
    model_->reload();
    updateExecuteAndStatus(message);
}

// A keystroke leaves the rows where they are, so the table keeps its selection and scroll position
// and only asks for the cells it shows.
void BatchRenameWindowController::replanForTyping() {
    // Short lists are planned at once. Each mode is too, because the background plan only handles
    // a transform, not names typed per row.
    if (sources_.size() < typingPlannedAsideFrom || mode() == each) {
        recomputePlan();
        model_->refreshCells();
        updateExecuteAndStatus(std::nullopt);
        return;
    }
    // recomputePlan() normally does this, but the background path does not go through it.
    replaceNameCheckbox_->setEnabled(mode() == number);
    // One plan at a time: the text typed meanwhile is planned when this one is done.
    if (typingPlan_.valid()) {
        // One flag is enough for any number of keystrokes, since the next plan reads the fields as
        // they are then. Typing "a", "ab", "abc" during a running plan leads to one more plan, for
        // "abc".
        typingWanted_ = true;
        return;
    }
    startTypingPlan();
}

void BatchRenameWindowController::startTypingPlan() {
    // The number ties the queued finish to this plan. If this is plan 5 and abandonTypingPlan()
    // raises the count to 6, the call to finishTypingPlan(5) is ignored when it arrives.
    const std::uint64_t generation = ++typingGeneration_;
    // The transform is captured when the lambda is created, on the calling thread, because widgets
    // must not be read from another thread. The result goes to typedPlan_, so the table can keep
    // reading plan_ meanwhile.
    typingPlan_ = std::async(std::launch::async, [this, generation, transform = currentFields().transform()] {
        planner_->plan(
            transform, [this](const std::string& path) { return folderNames_.exists(path); },
            [](const std::string& a, const std::string& b) { return FileSystem::isSameItem(a, b); },
            typedPlan_);
        // Dropped with the window if it is gone by then; it waits for this thread before it goes.
        QMetaObject::invokeMethod(
            this, [this, generation] { finishTypingPlan(generation); }, Qt::QueuedConnection);
    });
}

void BatchRenameWindowController::finishTypingPlan(std::uint64_t generation) {
    // A plan made since, for a show, a refresh or a button, has the preview now.
    if (generation != typingGeneration_ || !typingPlan_.valid())
        return;
    // Queueing this call is the last thing the task does, so there is hardly any wait. get() also
    // leaves typingPlan_ invalid, which replanForTyping() takes to mean that no plan is running.
    typingPlan_.get();
    // Text typed meanwhile makes this plan stale before it is shown: only the latest one is.
    if (std::exchange(typingWanted_, false)) {
        startTypingPlan();
        return;
    }
    // Both plans are swapped on the thread that draws the table, so it never sees a half-written
    // one. The previous plan becomes the output buffer of the next background run.
    std::swap(plan_, typedPlan_);
    model_->refreshCells();
    updateExecuteAndStatus(std::nullopt);
}

// Waits for a running plan instead of cancelling it, then discards the result. The generation is
// raised even when nothing runs, because a finish call may already be queued. Afterwards planner_,
// folderNames_ and typedPlan_ belong to the caller's thread alone.
void BatchRenameWindowController::abandonTypingPlan() {
    if (typingPlan_.valid())
        typingPlan_.get();
    typingWanted_ = false;
    ++typingGeneration_;
}

ToolTableModel::Cell BatchRenameWindowController::cell(int row, const std::string& column) const {
    // The row is not checked here: it must be below the count the model got from plan_.rows.
    const BatchRename::Row& planned = plan_.rows[static_cast<std::size_t>(row)];
    const ToolTone tone = toneOf(planned.state);
    if (column == "oldName")
        return {qtText(planned.oldName), tone};
    // In Each mode an unchanged name is still shown in the normal colour in this column, since
    // this is where the user types.
    if (column == "newName")
        return {qtText(planned.newName),
                tone == ToolTone::secondary && mode() == each ? ToolTone::label : tone};
    if (column == "status")
        return {qtText(BatchRename::displayText(planned.state)), tone};
    // Any other column identifier ends up here; of the model's four, that is only "path".
    return {qtText(ReferenceFormat::parent(planned.source)), tone};
}

// Stores what was typed in a New Name cell. Names are kept by source path, not by row, and
// trimmed; a blank entry removes the stored name, so the file keeps its current one. The plan is
// then made at once, and if the row count is the same only the status column is reloaded, for all
// rows.
void BatchRenameWindowController::perFileNameCommitted(int row, const QString& text) {
    if (row < 0 || static_cast<std::size_t>(row) >= sources_.size())
        return;
    const std::string typed = Text::trimmed(text.toStdString());
    // This reference stays valid below because recomputePlan() does not touch sources_.
    const std::string& path = sources_[static_cast<std::size_t>(row)].path;
    if (typed.empty())
        perFileNameOverrides_.erase(path);
    else
        perFileNameOverrides_[path] = typed;
    const std::size_t rowsBefore = plan_.rows.size();
    recomputePlan();
    // The field being edited must not be rebuilt under the user's hands.
    if (model_->columnIndex("status") >= 0 && plan_.rows.size() == rowsBefore)
        model_->reloadColumn("status");
    else
        model_->reload();
    updateExecuteAndStatus(std::nullopt);
}

void BatchRenameWindowController::transformChanged() {
    applyFieldVisibility();
    replanAndShow(std::nullopt);
}

// Reads the same paths again from disk. Names typed in Each mode are kept, unlike in show().
void BatchRenameWindowController::refresh() {
    reloadSources();
    replanAndShow(std::nullopt);
}

// Starts a new batch: the mode, the date source and the per-file names are reset, while the other
// fields keep their text from last time unless a preset fills them. lastUndoOperations_ is kept as
// well, so the previous batch can still be undone from here.
void BatchRenameWindowController::show(const std::vector<std::string>& paths,
                                       const std::optional<std::string>& presetID, std::size_t leftOut) {
    paths_ = paths;
    leftOut_ = leftOut;
    // A reveal still owed for the previous paths is dropped, because paths_ no longer holds them.
    finderSelectionNeedsSync_ = false;
    filling_ = true;
    // Must come before reloadSources(), which reads the popup. Without filling_, the change would
    // also start a refresh() of its own.
    dateSourcePopup_->setCurrentIndex(0);
    filling_ = false;
    reloadSources();

    perFileNameOverrides_.clear();
    filling_ = true;
    transformControl_->button(name)->setChecked(true);
    filling_ = false;
    applyFieldVisibility();

    // Both branches end in replanAndShow(), also when the preset is gone, so the table never opens
    // on the plan of the previous sources.
    if (presetID)
        applyPreset(*presetID);
    else
        replanAndShow(std::nullopt);

    // Stays null in the remaining modes, so no field is named for the focus; a preset may have
    // chosen one of them.
    QWidget* focus = nullptr;
    switch (mode()) {
    case name:
        focus = nameField_;
        break;
    case find:
        focus = findField_;
        break;
    case prefix:
        focus = prefixField_;
        break;
    default:
        break;
    }
    frame_.present(focus);
}

// Gives paths_ as they are after a run, in the same order: a completed rename is replaced by its
// destination, a failed or unlisted one keeps its path.
std::vector<std::string>
BatchRenameWindowController::currentPaths(const std::vector<BatchRenameExecutionReport>& reports) const {
    std::unordered_map<std::string, std::string> moved;
    for (const auto& report : reports) {
        if (report.completed)
            moved[report.source] = report.destination;
    }
    std::vector<std::string> current;
    current.reserve(paths_.size());
    for (const auto& path : paths_) {
        // A folder may have been handed over as "/a/dir/" while its report says "/a/dir", so
        // trailing slashes are removed for the lookup only.
        const auto renamed = moved.find(ReferenceFormat::stripTrailingSlashes(path));
        current.push_back(renamed == moved.end() ? path : renamed->second);
    }
    return current;
}

std::vector<BatchRename::RenameOp>
BatchRenameWindowController::inverseOperations(const std::vector<BatchRenameExecutionReport>& reports) const {
    std::vector<BatchRename::RenameOp> inverse;
    // Goes backwards because a later rename may have taken a name an earlier one freed. After b to
    // c and then a to b, the undo must first move b to a, and only then c to b; the other way
    // round, b would still be taken.
    for (auto report = reports.rbegin(); report != reports.rend(); ++report) {
        if (report->completed)
            inverse.push_back({report->destination, report->source});
    }
    return inverse;
}

void BatchRenameWindowController::executeRename() {
    // The renames are those of the text as it stands, also when its plan is still under way.
    if (typingPlan_.valid())
        replanAndShow(std::nullopt);
    // Checked again here because the text may just have been planned anew, and the number fields
    // are not part of the plan's own verdict.
    if (!plan_.canExecute() || numberFieldError()) {
        replanAndShow("Resolve preview issues before renaming.");
        return;
    }
    const auto reports = executeHandler_(plan_.operations);
    // No reports means the handler did nothing, so the paths, the typed names and the earlier undo
    // list all stay as they were.
    if (reports.empty()) {
        replanAndShow("Rename didn't run. Nothing was changed.");
        return;
    }
    const auto completed =
        std::count_if(reports.begin(), reports.end(), [](const auto& r) { return r.completed; });
    // Replaces the earlier list, so undo reaches back one batch. Only completed renames are in it.
    lastUndoOperations_ = inverseOperations(reports);
    // Has to come before reloadSources(), which would otherwise look for the items under their old
    // names.
    paths_ = currentPaths(reports);
    if (completed > 0)
        finderSelectionNeedsSync_ = true;
    // These are keyed by the old paths, and a finished rename has used them up.
    perFileNameOverrides_.clear();
    reloadSources();
    replanAndShow(fmt::format("Renamed {} of {} item(s).", completed, reports.size()));
}

void BatchRenameWindowController::undoLastRename() {
    if (lastUndoOperations_.empty())
        return;
    const auto reports = executeHandler_(lastUndoOperations_);
    // The undo list is kept in this case, so the button stays enabled for another try.
    if (reports.empty()) {
        replanAndShow("Undo didn't run. Nothing was changed.");
        return;
    }
    const auto completed =
        std::count_if(reports.begin(), reports.end(), [](const auto& r) { return r.completed; });
    paths_ = currentPaths(reports);
    if (completed > 0)
        finderSelectionNeedsSync_ = true;
    // Cleared even when only some items were renamed back, so a batch gets one undo run and the
    // undo itself cannot be undone.
    lastUndoOperations_.clear();
    perFileNameOverrides_.clear();
    reloadSources();
    replanAndShow(fmt::format("Undo renamed {} of {} item(s).", completed, reports.size()));
}

void BatchRenameWindowController::cancel() {
    frame_.close();
}

void BatchRenameWindowController::windowWillClose() {
    if (!finderSelectionNeedsSync_)
        return;
    // Cleared before the call is queued, so that closing again without another rename does not
    // reveal the items a second time.
    finderSelectionNeedsSync_ = false;
    // After the close has returned; dropped when the controller is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (revealHandler_)
                revealHandler_(paths_);
        },
        Qt::QueuedConnection);
}

void BatchRenameWindowController::fillControls(const BatchRename::Fields& fields) {
    // Each setter below would otherwise start a plan from half-filled controls. The caller has to
    // make the plan afterwards.
    filling_ = true;
    transformControl_->button(static_cast<int>(fields.kind))->setChecked(true);
    nameField_->setText(qtText(fields.name));
    findField_->setText(qtText(fields.find));
    replacementField_->setText(qtText(fields.replacement));
    prefixField_->setText(qtText(fields.prefix));
    suffixField_->setText(qtText(fields.suffix));
    numberStartField_->setText(QString::number(fields.numberStart));
    numberPaddingField_->setText(QString::number(fields.numberPadding));
    separatorField_->setText(qtText(fields.separator));
    replaceNameCheckbox_->setChecked(fields.numberReplacesName);
    extensionCasePopup_->setCurrentIndex(fields.extensionCase == BatchRename::ExtensionCase::upper ? 1 : 0);
    dateSeparatorField_->setText(qtText(fields.dateSeparator));
    filling_ = false;
    applyFieldVisibility();
}

void BatchRenameWindowController::applyPreset(const std::string& id) {
    const auto preset = RenamePresets::resolve(id);
    if (!preset) {
        replanAndShow("That preset is no longer available.");
        return;
    }
    // The preset is laid over the current fields and written to the controls, so the plan is made
    // from the controls just as if the user had typed it.
    fillControls(currentFields().applying(preset->transform));
    replanAndShow(presetMessage("Applied preset", preset->name));
}

void BatchRenameWindowController::saveCurrentAsPreset() {
    // Each has no transform; currentFields() would hand over a Name transform instead, and that
    // would be saved.
    if (mode() == each) {
        replanAndShow("Per-file names can't be saved as a preset - switch to a transform mode to save one.");
        return;
    }
    // Taken before the question is asked, so what gets stored is what the alert describes.
    const BatchRename::Transform transform = currentFields().transform();
    const std::string description = RenamePresets::describe(transform);
    Alert alert;
    alert.style = Alert::Style::informational;
    alert.messageText = "Save Rename Preset";
    alert.informativeText = fmt::format("This preset will {}.", Text::lowercased(description));
    alert.buttons = {"Save", "Cancel"};
    alert.escapeButton = 1;
    alert.textField = description;
    const AlertAnswer answer = alerts_.ask(alert);
    // Cancel is button 1, and an answer without a button also counts as no.
    if (answer.button != std::optional<std::size_t>(0))
        return;
    const std::string presetName = Text::trimmed(answer.text);
    if (presetName.empty()) {
        replanAndShow("Enter a name to save a preset.");
        return;
    }
    const auto stored = RenamePresets::load();
    const std::string key = Text::lowercased(presetName);
    // Looked up in the list as it was before saving, ignoring letter case, only to word the
    // message: with "Photos" stored, saving "photos" reports an update and shows the stored
    // spelling.
    const auto existing = std::find_if(stored.begin(), stored.end(), [&](const auto& preset) {
        return Text::lowercased(preset.name) == key;
    });
    if (!RenamePresets::save(RenamePresets::saving(presetName, transform, stored, Date::now()))) {
        replanAndShow("The preset could not be saved.");
        return;
    }
    replanAndShow(existing != stored.end() ? presetMessage("Updated preset", existing->name)
                                           : presetMessage("Saved preset", presetName));
}

void BatchRenameWindowController::deletePreset(const std::string& id) {
    const auto stored = RenamePresets::load();
    // Found before the removal because the message needs its name. A preset that is already gone
    // is passed over silently.
    const auto preset = RenamePresets::preset(id, stored);
    if (!preset)
        return;
    if (!RenamePresets::save(RenamePresets::removing(id, stored))) {
        replanAndShow("The preset could not be deleted.");
        return;
    }
    replanAndShow(presetMessage("Deleted preset", preset->name));
}

void BatchRenameWindowController::rebuildPresetsMenu() {
    presetsMenu_->clear();
    connect(presetsMenu_->addAction("Save Current as Preset…"), &QAction::triggered, this,
            &BatchRenameWindowController::saveCurrentAsPreset);
    auto heading = [this](const char* title) {
        presetsMenu_->addSeparator();
        presetsMenu_->addAction(title)->setEnabled(false);
    };
    // The id is captured by value, since the preset it comes from no longer exists when the item
    // is clicked. The action is a member function taking an id, so applying and deleting share
    // this helper.
    auto presetItem = [this](QMenu* menu, const QString& title, const std::string& id, auto action) {
        QAction* item = menu->addAction(title);
        item->setData(qtText(id));
        connect(item, &QAction::triggered, this, [this, id, action] { (this->*action)(id); });
        return item;
    };
    heading("Built-in");
    for (const auto& preset : RenamePresets::builtIns()) {
        QAction* item = presetItem(presetsMenu_, ControlTitle::literal(preset.name), preset.id,
                                   &BatchRenameWindowController::applyPreset);
        item->setToolTip(PlainToolTip::text(qtText(RenamePresets::describe(preset.transform))));
    }
    heading("Saved");
    // Loaded once for both the Saved section and the Delete Preset submenu, so the two list the
    // same presets.
    const auto stored = RenamePresets::load();
    if (stored.empty())
        presetsMenu_->addAction("No Saved Presets")->setEnabled(false);
    for (const auto& preset : stored) {
        presetItem(presetsMenu_,
                   ControlTitle::literal(preset.name + " - " + RenamePresets::describe(preset.transform)),
                   preset.id, &BatchRenameWindowController::applyPreset);
    }
    if (stored.empty())
        return;
    presetsMenu_->addSeparator();
    QMenu* deleteMenu = presetsMenu_->addMenu("Delete Preset");
    for (const auto& preset : stored)
        presetItem(deleteMenu, ControlTitle::literal(preset.name), preset.id,
                   &BatchRenameWindowController::deletePreset);
}

} // namespace veltrip
