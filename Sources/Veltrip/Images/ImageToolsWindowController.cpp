/*
 * Runs the window that resizes or converts a list of images through handlers supplied by its
 * owner. show() reads the paths into sources, and refreshPlan() turns sources and control values
 * into the plan that feeds the table, the status line and the main button. process() hands the
 * plan's operations to the execute handler, whose reports come back through finishRun(), and
 * undo() passes the created outputs to the trash handler. A run token, raised by show() and
 * process(), lets late answers be recognised and dropped.
 */
#include "Veltrip/Images/ImageToolsWindowController.h"

#include "Veltrip/ControlChanges.h"
#include "Veltrip/Images/ImageSourceReader.h"
#include "Veltrip/PanelWindow.h"
#include "Veltrip/QtText.h"
#include "Veltrip/ToolWindow/ToolTableModel.h"
#include "Veltrip/ToolWindow/ToolWindow.h"

#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripPlatform/FileSystem.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltrip {

namespace {

// These are the button ids in the mode group, which currentSettings() compares with the checked
// id.
constexpr int resizeSegment = 0;
constexpr int convertSegment = 1;

} // namespace

ImageToolsWindowController::ImageToolsWindowController(ExecuteHandler executeHandler,
                                                       TrashHandler trashHandler, RevealHandler revealHandler)
    : executeHandler_(std::move(executeHandler)), trashHandler_(std::move(trashHandler)),
      revealHandler_(std::move(revealHandler)) {
    frame_ = std::make_unique<ToolWindow>(ToolWindow::Frame{.title = "Resize or Convert Images",
                                                            .content = {780, 520},
                                                            .minimum = QSize(680, 420),
                                                            .listMinimum = 240,
                                                            .fitted = true});
    // The order matters: both calls after this one read the controls and write to rows, table and
    // buttons that buildContent() creates.
    buildContent();
    updateControlVisibility();
    refreshPlan();
}

ImageToolsWindowController::~ImageToolsWindowController() = default;

void ImageToolsWindowController::buildContent() {
    frame_->addHeader("photo", "Resize or Convert Images",
                      "Save resized or converted copies next to the originals, untouched.");
    QWidget* window = frame_->window();

    auto* modes = new QWidget(window);
    auto* modesRow = new QHBoxLayout(modes);
    modesRow->setContentsMargins(0, 0, 0, 0);
    modesRow->setSpacing(0);
    modeControl_ = new QButtonGroup(modes);
    modeControl_->setExclusive(true);
    for (const auto& [segment, title] :
         {std::pair{resizeSegment, "Resize"}, std::pair{convertSegment, "Convert"}}) {
        auto* button = new QToolButton(modes);
        button->setText(title);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        modeControl_->addButton(button, segment);
        modesRow->addWidget(button);
    }
    // Checked before the handler is connected: controlChanged() reaches for rows, a model and
    // buttons that do not exist yet. The popups below choose their first entry before connecting
    // for the same reason.
    modeControl_->button(resizeSegment)->setChecked(true);
    ControlChanges::onChoice(modeControl_, this, [this] { controlChanged(); });

    sizePopup_ = new QComboBox(window);
    // Entries go in the order of sizeChoices, since currentSettings() uses the popup's index to
    // look the size up there. The format popup and allFormats are paired in the same way.
    for (int size : sizeChoices)
        sizePopup_->addItem(QString::number(size) + QStringLiteral(" px"));
    sizePopup_->setCurrentIndex(2);
    connect(sizePopup_, &QComboBox::currentIndexChanged, this, [this] { controlChanged(); });

    formatPopup_ = new QComboBox(window);
    for (auto format : ImageTools::allFormats)
        formatPopup_->addItem(qtText(ImageTools::displayName(format)));
    formatPopup_->setCurrentIndex(0);
    connect(formatPopup_, &QComboBox::currentIndexChanged, this, [this] { controlChanged(); });

    qualitySlider_ = new QSlider(Qt::Horizontal, window);
    qualitySlider_->setRange(1, 100);
    qualitySlider_->setValue(85);
    qualitySlider_->setFixedWidth(200);
    connect(qualitySlider_, &QSlider::valueChanged, this, [this] { qualityChanged(); });
    // Must match the slider's starting value, because the slider is set before its signal is
    // connected and so does not update this text.
    qualityLabel_ = new QLabel(QStringLiteral("85"), window);
    qualityLabel_->setTextFormat(Qt::PlainText);
    // Digits of equal width keep the label from shifting while the slider moves between numbers of
    // the same length.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(qualityLabel_->font().pointSizeF() * 0.85);
    qualityLabel_->setFont(digits);
    QPalette muted = qualityLabel_->palette();
    muted.setColor(QPalette::WindowText, toolToneColor(ToolTone::secondary, QGuiApplication::palette()));
    qualityLabel_->setPalette(muted);
    auto* quality = new QWidget(window);
    auto* qualityLayout = new QHBoxLayout(quality);
    qualityLayout->setContentsMargins(0, 0, 0, 0);
    qualityLayout->setSpacing(8);
    qualityLayout->addWidget(qualitySlider_);
    qualityLayout->addWidget(qualityLabel_);

    auto* settings = new QWidget(window);
    auto* settingsStack = new QVBoxLayout(settings);
    settingsStack->setContentsMargins(0, 0, 0, 0);
    settingsStack->setSpacing(8);
    settingsStack->addWidget(modes);
    sizeRow_ = buildRow(QStringLiteral("Longest edge"), sizePopup_);
    formatRow_ = buildRow(QStringLiteral("Convert to"), formatPopup_);
    qualityRow_ = buildRow(QStringLiteral("Quality"), quality);
    for (QWidget* row : {sizeRow_, formatRow_, qualityRow_})
        settingsStack->addWidget(row);
    frame_->addCard(settings);

    // The cell callback reads plan_ and failures_ afresh on each call, so whoever changes either
    // has to reload the model. The identifiers listed here are the strings the callback compares
    // with.
    model_ = new ToolTableModel(
        {
            {.identifier = "oldName", .title = "Current Name", .width = 190},
            {.identifier = "newName", .title = "Output Name", .width = 200},
            {.identifier = "status", .title = "Status", .width = 130},
            {.identifier = "path", .title = "Folder", .width = 200, .elide = Qt::ElideMiddle},
        },
        {.rowCount = [this] { return static_cast<int>(plan_.rows.size()); },
         .cell = [this](int row, const std::string& column) -> ToolTableModel::Cell {
             // A row outside the current plan gives an empty cell instead of reading past the end.
             if (row < 0 || row >= static_cast<int>(plan_.rows.size()))
                 return {};
             const auto& planned = plan_.rows[std::size_t(row)];
             // Failures are looked up for ready rows only. A row the new plan no longer holds
             // ready shows the plan's own state, even if its last run failed.
             const bool ready = planned.state == ImageTools::RowState::ready;
             // A row the last run failed keeps its reason, in red, until the next run.
             const auto failure = ready ? failures_.find(planned.source) : failures_.end();
             if (failure != failures_.end() && column == "status")
                 return {QString::fromStdString(failure->second), ToolTone::red};
             // A file already in the target format is only left out; one that cannot be read is a
             // problem the user may want to look at.
             const ToolTone tone = ready                                              ? ToolTone::label
                                   : planned.state == ImageTools::RowState::unchanged ? ToolTone::secondary
                                                                                      : ToolTone::red;
             if (column == "oldName")
                 return {QString::fromStdString(planned.oldName), tone};
             // Only a ready row has an output to announce; for the others the column stays blank.
             if (column == "newName")
                 return {ready ? QString::fromStdString(planned.newName) : QString(), tone};
             if (column == "status")
                 return {qtText(ImageTools::displayText(planned.state)), tone};
             if (column == "path")
                 return {QString::fromStdString(ReferenceFormat::parent(planned.source)), tone};
             return {QString(), tone};
         }},
        this);
    tableView_ = frame_->addTable(model_);

    undoButton_ = frame_->makeButton(QStringLiteral("Undo (Trash Outputs)"));
    undoButton_->setEnabled(false);
    connect(undoButton_, &QPushButton::clicked, this, [this] { undo(); });
    closeButton_ = frame_->makeButton(QStringLiteral("Close"));
    connect(closeButton_, &QPushButton::clicked, this, [this] { cancel(); });
    executeButton_ = frame_->makeButton(QStringLiteral("Resize Images"));
    connect(executeButton_, &QPushButton::clicked, this, [this] { process(); });
    frame_->addButtonRow({undoButton_, ToolWindow::flexibleSpace, closeButton_, executeButton_});
    frame_->setReturnButton(executeButton_);
    frame_->addStatusLine();
}

QWidget* ImageToolsWindowController::buildRow(const QString& label, QWidget* control) {
    auto* row = new QWidget(frame_->window());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* title = ToolWindow::makeFormLabel(label, control);
    // One width for the titles lines the controls up in a column that starts at 100 + 8 = 108
    // pixels.
    title->setFixedWidth(100);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}

// Starts afresh for a new list of paths, also when the window was already in use. Outputs of an
// earlier run can no longer be undone from here.
void ImageToolsWindowController::show(const std::vector<std::string>& paths,
                                      OutputsCreated onOutputsCreated) {
    paths_ = paths;
    onOutputsCreated_ = std::move(onOutputsCreated);
    // A run or undo still under way holds the old token, so its answer is ignored. That is why
    // isProcessing_ can be reset here without waiting for the reports.
    ++runToken_;
    isProcessing_ = false;
    createdOutputs_.clear();
    failures_.clear();
    undoButton_->setEnabled(false);
    reloadSources();
    refreshPlan();
    frame_->present();
}

// Reads the files once for each show(). Later changes of the controls plan again from these
// sources without reading the types anew.
void ImageToolsWindowController::reloadSources() {
    sources_.clear();
    sources_.reserve(paths_.size());
    for (const auto& path : paths_)
        sources_.push_back(ImageSourceReader::read(path));
}

ImageTools::Settings ImageToolsWindowController::currentSettings() const {
    ImageTools::Settings settings;
    settings.mode =
        modeControl_->checkedId() == convertSegment ? ImageTools::Mode::convert : ImageTools::Mode::resize;
    const int size = sizePopup_->currentIndex();
    // A popup with nothing selected has index -1, so the index is checked at both ends before it
    // is used; 1920 pixels and JPEG are the fallbacks.
    settings.maxPixels =
        size >= 0 && size < static_cast<int>(sizeChoices.size()) ? sizeChoices[std::size_t(size)] : 1920;
    const int format = formatPopup_->currentIndex();
    settings.format = format >= 0 && format < static_cast<int>(ImageTools::allFormats.size())
                          ? ImageTools::allFormats[std::size_t(format)]
                          : ImageTools::Format::jpeg;
    // The slider moves in whole steps, so its value is already the rounded quality.
    settings.quality = qualitySlider_->value();
    return settings;
}

// Only the rows that matter to the chosen mode stay visible, and the main button names the action.
void ImageToolsWindowController::updateControlVisibility() {
    const auto settings = currentSettings();
    const bool resize = settings.mode == ImageTools::Mode::resize;
    sizeRow_->setVisible(resize);
    formatRow_->setVisible(!resize);
    // Resizing always offers the quality; converting does so only for a lossy target format.
    qualityRow_->setVisible(resize || ImageTools::isLossy(settings.format));
    executeButton_->setText(resize ? QStringLiteral("Resize Images") : QStringLiteral("Convert Images"));
    // The card's height changed.
    if (frame_->window()->isVisible())
        frame_->fitToScreen();
}

// Rebuilds the plan from scratch and brings table, button and status into line with it. A given
// message takes the place of the usual summary, so a result stays readable until the next refresh.
void ImageToolsWindowController::refreshPlan(const std::optional<std::string>& message) {
    // The plan is replaced before the model reloads, because the reload leads the table back to
    // plan_.rows. The existence check is handed to the planner, so each refresh looks at the
    // folders as they are then.
    plan_ = ImageTools::plan(sources_, currentSettings(), FileSystem::exists);
    model_->reload();
    // Controls can still be changed during a run, and each change ends up here; the second
    // condition keeps the button disabled until the run is over.
    executeButton_->setEnabled(plan_.canExecute() && !isProcessing_);
    std::string status;
    if (message)
        status = *message;
    else if (sources_.empty())
        status = "No images were supplied.";
    else if (plan_.operations.empty())
        status = "Nothing to do for these images with the current options.";
    else
        status = std::to_string(plan_.operations.size()) +
                 (plan_.operations.size() == 1 ? " image" : " images") +
                 " ready. Outputs are written next to the originals; the originals are left untouched.";
    frame_->setStatus(QString::fromStdString(status));
}

void ImageToolsWindowController::controlChanged() {
    updateControlVisibility();
    refreshPlan();
}

void ImageToolsWindowController::qualityChanged() {
    qualityLabel_->setText(QString::number(currentSettings().quality));
    refreshPlan();
}

// Starts one run over the current plan. The button is normally disabled when there is nothing to
// run, but both conditions are checked again here for calls that come another way.
void ImageToolsWindowController::process() {
    if (isProcessing_)
        return;
    if (!plan_.canExecute()) {
        refreshPlan("Resolve the preview before processing.");
        return;
    }
    // Example: this run takes token 4 and show() is called before it ends, raising the token to 5.
    // The reports then arrive with 4, do not match and are dropped, so they cannot overwrite the
    // new list.
    const int token = ++runToken_;
    isProcessing_ = true;
    failures_.clear();
    // Takes the failure reasons of the previous run out of the table at once.
    model_->reload();
    executeButton_->setEnabled(false);
    undoButton_->setEnabled(false);
    frame_->setStatus(QStringLiteral("Processing %1 image(s)…").arg(plan_.operations.size()));
    // The guarded pointer covers a controller deleted before the reports arrive, the token one
    // that has moved on to other work. The pointer is tested first, since the token is read
    // through it.
    executeHandler_(plan_.operations,
                    [self = QPointer<ImageToolsWindowController>(this), token](Reports reports) {
                        if (self && self->runToken_ == token)
                            self->finishRun(reports);
                    });
}

// Sorts the reports into outputs that Undo can trash and reasons the table shows, then refreshes
// and tells the owner.
void ImageToolsWindowController::finishRun(const Reports& reports) {
    // Cleared before refreshPlan() runs below, which would otherwise leave the main button
    // disabled.
    isProcessing_ = false;
    createdOutputs_.clear();
    failures_.clear();
    for (const auto& report : reports) {
        if (report.completed)
            createdOutputs_.push_back(report.destination);
        else
            failures_[report.source] = report.error.value_or("Not created");
    }
    undoButton_->setEnabled(!createdOutputs_.empty());
    // With 5 reports of which 3 completed, 2 failed, and the line reads "Created 3 of 5 image(s).
    // 2 failed."
    const std::size_t failed = reports.size() - createdOutputs_.size();
    std::string message = "Created " + std::to_string(createdOutputs_.size()) + " of " +
                          std::to_string(reports.size()) + " image(s).";
    if (failed > 0)
        message += " " + std::to_string(failed) + " failed.";
    // Comes after both lists are filled, because its reload is what brings the failure reasons
    // into the table.
    refreshPlan(message);
    if (createdOutputs_.empty())
        return;
    // The callbacks may show other windows; they get their own copy of the list.
    const auto created = createdOutputs_;
    revealHandler_(created);
    if (onOutputsCreated_)
        onOutputsCreated_(created);
}

// Hands the outputs of the last run to the trash handler and waits for the number it moved.
void ImageToolsWindowController::undo() {
    if (createdOutputs_.empty())
        return;
    // The token is read but not raised: an undo belongs to the run it reverses. If another run or
    // show() follows before the answer, the answer is ignored and cannot clear the newer list of
    // outputs.
    const int token = runToken_;
    // Disabled before the handler is called, so a second click cannot send the same outputs again.
    undoButton_->setEnabled(false);
    trashHandler_(createdOutputs_, [self = QPointer<ImageToolsWindowController>(this), token](int trashed) {
        if (!self || self->runToken_ != token)
            return;
        self->createdOutputs_.clear();
        // Plans again as well as showing the message, since files the last plan found in place may
        // be gone now.
        self->refreshPlan("Moved " + std::to_string(trashed) +
                          " output(s) to the Trash. Originals are unchanged.");
    });
}

// Leaves the run token alone, so closing does not by itself make the window ignore the reports of
// a run under way.
void ImageToolsWindowController::cancel() {
    frame_->close();
}

PanelWindow* ImageToolsWindowController::window() const {
    return frame_->window();
}

QString ImageToolsWindowController::statusText() const {
    return frame_->statusText();
}

} // namespace veltrip
