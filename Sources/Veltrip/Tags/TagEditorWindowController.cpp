/*
 * Builds the tag editing window and keeps its preview in step with its controls. The state flows
 * one way: paths_ is read through the provider into files_, and refreshPreview combines files_
 * with the chosen mode and typed text into plan_, which the table, the status line and the Apply
 * button all reflect. Edits to the controls only plan again, while show, refresh and applyTags
 * also read the tags again. Files are written only from applyTags, through the handler given at
 * construction.
 */
#include "Veltrip/Tags/TagEditorWindowController.h"

#include "Veltrip/ControlChanges.h"
#include "Veltrip/ElidingLabel.h"
#include "Veltrip/ToolWindow/ToolTableModel.h"
#include "Veltrip/ToolWindow/ToolWindow.h"

#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripCore/Tags/TagEditor.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltrip {

namespace {

// An empty list gives "None" so the cell is not blank; "red" and "work" give "red, work".
QString joinedOrNone(const std::vector<std::string>& names) {
    if (names.empty())
        return QStringLiteral("None");
    QStringList list;
    for (const auto& name : names)
        list << QString::fromStdString(name);
    return list.join(QStringLiteral(", "));
}

// Segments 0…3 are the modes; anything else plans as Add.
TagEditor::Mode modeOf(int segment) {
    return TagEditor::modeFromRaw(segment).value_or(TagEditor::Mode::add);
}

} // namespace

TagEditorWindowController::TagEditorWindowController(TagsProvider tagsProvider, ApplyHandler applyHandler)
    : tagsProvider_(std::move(tagsProvider)), applyHandler_(std::move(applyHandler)) {
    // The frame comes first because buildContent parents its widgets to the frame's window, and
    // refreshPreview comes last because it uses those widgets without checking for null.
    frame_ = std::make_unique<ToolWindow>(ToolWindow::Frame{
        .title = "Edit Tags", .content = {720, 520}, .minimum = QSize(620, 380), .listMinimum = 260});
    buildContent();
    refreshPreview();
}

TagEditorWindowController::~TagEditorWindowController() = default;

void TagEditorWindowController::buildContent() {
    QWidget* window = frame_->window();

    modePicker_ = new QButtonGroup(this);
    modePicker_->setExclusive(true);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    for (auto mode : TagEditor::allModes) {
        auto* segment = new QToolButton(window);
        segment->setText(
            QString::fromUtf8(TagEditor::label(mode).data(), qsizetype(TagEditor::label(mode).size())));
        segment->setCheckable(true);
        segment->setAutoRaise(false);
        // The mode's raw value is the button's id, so checkedId can be turned straight back into a
        // mode by modeOf. The id 0 looked up below must therefore belong to one of the modes.
        modePicker_->addButton(segment, static_cast<int>(mode));
        segments->addWidget(segment);
    }
    modePicker_->button(0)->setChecked(true);
    // Connected only after the first segment is checked, so that check cannot reach refreshPreview
    // while the field, label and table are still null.
    ControlChanges::onChoice(modePicker_, this, [this] { modeChanged(); });

    tagField_ = new QLineEdit(window);
    tagField_->setPlaceholderText(QStringLiteral("Tags, separated by commas"));
    // No label stands beside it: its placeholder says what it holds.
    tagField_->setAccessibleName(QStringLiteral("Tags"));
    tagField_->setMinimumWidth(320);
    // Any change of the text, typed, pasted or set by a screen reader.
    connect(tagField_, &QLineEdit::textChanged, this, [this] { refreshPreview(); });

    auto* inputRow = new QHBoxLayout;
    inputRow->setSpacing(10);
    inputRow->addLayout(segments);
    inputRow->addWidget(tagField_, 1, Qt::AlignVCenter);
    frame_->stack()->addLayout(inputRow);

    // One line: a long summary ends in "…" at the window's edge rather than widening the window.
    currentTagsLabel_ = new ElidingLabel(window);
    QFont small = currentTagsLabel_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    currentTagsLabel_->setFont(small);
    QPalette palette = currentTagsLabel_->palette();
    palette.setColor(QPalette::WindowText, toolToneColor(ToolTone::secondary, QGuiApplication::palette()));
    currentTagsLabel_->setPalette(palette);
    frame_->stack()->addWidget(currentTagsLabel_);

    // The model is given callbacks that read plan_ at the moment of the call, not rows of its own.
    // Whoever replaces plan_ must reload the model afterwards, as refreshPreview does.
    model_ = new ToolTableModel(
        {
            {.identifier = "name", .title = "Name", .width = 180},
            {.identifier = "current", .title = "Current Tags", .width = 170},
            {.identifier = "new", .title = "New Tags", .width = 170},
            {.identifier = "status", .title = "Status", .width = 90},
        },
        {.rowCount = [this] { return static_cast<int>(plan_.changes.size()); },
         .cell = [this](int row, const std::string& column) -> ToolTableModel::Cell {
             // A row outside the current plan gets an empty cell instead of an out-of-range read.
             if (row < 0 || row >= static_cast<int>(plan_.changes.size()))
                 return {};
             const auto& change = plan_.changes[std::size_t(row)];
             // Rows whose tags would stay the same are drawn in the secondary tone in every
             // column, so the files Apply would change stand out.
             const ToolTone tone = change.changed() ? ToolTone::label : ToolTone::secondary;
             if (column == "name")
                 return {QString::fromStdString(ReferenceFormat::name(change.path)), tone};
             if (column == "current")
                 return {joinedOrNone(change.before), tone};
             if (column == "new")
                 return {joinedOrNone(change.after), tone};
             if (column == "status")
                 return {change.changed() ? QStringLiteral("changed") : QStringLiteral("unchanged"), tone};
             return {QString(), tone};
         }},
        this);
    tableView_ = frame_->addTable(model_);

    refreshButton_ = button(QStringLiteral("Refresh"), &TagEditorWindowController::refresh);
    closeButton_ = button(QStringLiteral("Close"), &TagEditorWindowController::closeWindow);
    applyButton_ = button(QStringLiteral("Apply"), &TagEditorWindowController::applyTags);
    frame_->addButtonRow({refreshButton_, ToolWindow::flexibleSpace, closeButton_, applyButton_});
    frame_->setReturnButton(applyButton_);
    frame_->addStatusLine();
}

QPushButton* TagEditorWindowController::button(const QString& title,
                                               void (TagEditorWindowController::*action)()) {
    QPushButton* made = frame_->makeButton(title);
    // The lambda takes no argument, so the checked flag that clicked carries is dropped and one
    // helper serves all the buttons.
    connect(made, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    return made;
}

void TagEditorWindowController::show(const std::vector<std::string>& paths) {
    paths_ = paths;
    {
        // Reset for the new items, previewed once they are read.
        const QSignalBlocker quietModes(modePicker_);
        // Without the block, clearing the field would emit textChanged and plan against files_
        // while it still holds the previous items. The blockers end with this scope, so later
        // edits are previewed as usual.
        const QSignalBlocker quietField(tagField_);
        modePicker_->button(0)->setChecked(true);
        tagField_->clear();
    }
    files_ = tagsProvider_(paths_);
    refreshPreview();
    // Comes after refreshPreview, which sets the field's enabled state for the reset mode; a field
    // left disabled by Clear could not take the keyboard focus.
    frame_->present(tagField_);
}

void TagEditorWindowController::refreshPreview(const std::optional<std::string>& message) {
    const int segment = selectedSegment();
    const TagEditor::Mode mode = modeOf(segment);
    // Clear keeps the typed text, so switching back finds it again.
    tagField_->setEnabled(TagEditor::usesText(mode));
    // plan_ is replaced before the reload and the button update below, since both depend on the
    // new plan.
    plan_ = FinderTags::plan(files_, TagEditor::operation(mode, tagField_->text().toStdString()));
    currentTagsLabel_->setFullText(QString::fromStdString(TagEditor::selection(files_).description()));
    model_->reload();
    applyButton_->setEnabled(!plan_.isEmpty());
    // A message lasts only until the next call: after "Updated 2 of 3 file(s).", typing one letter
    // brings back the plan's own status line.
    frame_->setStatus(QString::fromStdString(message.value_or(TagEditor::statusLine(plan_))));
}

void TagEditorWindowController::modeChanged() {
    refreshPreview();
}

void TagEditorWindowController::applyTags() {
    // The Apply button is disabled for an empty plan, but this method is public and can be called
    // directly, so it checks again and does not call the handler with nothing to write.
    if (plan_.isEmpty()) {
        refreshPreview("Nothing to apply - no file's tags would change.");
        return;
    }
    const auto writes = plan_.writes();
    const int written = applyHandler_(writes);
    // The tags are read back instead of assumed from the plan, so a file that was not written is
    // previewed with the tags the provider reports now. The mode and typed text stay as they are.
    files_ = tagsProvider_(paths_);
    refreshPreview("Updated " + std::to_string(written) + " of " + std::to_string(writes.size()) +
                   " file(s).");
}

void TagEditorWindowController::refresh() {
    files_ = tagsProvider_(paths_);
    refreshPreview();
}

void TagEditorWindowController::closeWindow() {
    // The paths, tags and plan are kept here; the next show replaces them.
    frame_->close();
}

QWidget* TagEditorWindowController::window() const {
    return frame_->window();
}

int TagEditorWindowController::selectedSegment() const {
    // Gives -1 when no segment is checked, which modeOf plans as Add.
    return modePicker_->checkedId();
}

void TagEditorWindowController::selectSegment(int segment) {
    // An id without a button gives null and is ignored. Using click rather than setChecked makes
    // the button emit its signals as it does for a user.
    if (QAbstractButton* button = modePicker_->button(segment))
        button->click();
}

QAbstractButton* TagEditorWindowController::segmentButton(int segment) const {
    return modePicker_->button(segment);
}

QString TagEditorWindowController::statusText() const {
    return frame_->statusText();
}

} // namespace veltrip
