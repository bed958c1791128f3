/*
 * Shows what a one-way sync of two folders would do and hands the accepted plan to a handler.
 * Typing in a field, choosing a folder, applying a preset and pressing Refresh end in
 * refreshPlan(), which takes a new generation number and either shows a notice at once or starts a
 * worker thread. The worker lists both folders, builds the plan and posts it through the main
 * queue to finishComparison(), which drops it unless its generation is still the newest. The plan
 * on screen is plan_: the table reads its cells from it, and execute() passes it on. Widgets and
 * plan_ stay on the main thread; workers share just the atomic counters and flags.
 */
#include "Veltrip/CompareSync/CompareSyncWindowController.h"

#include "Veltrip/EmptyStateView.h"
#include "Veltrip/ToolWindow/ToolTableModel.h"
#include "Veltrip/ToolWindow/ToolWindow.h"

#include "VeltripCore/CompareSync/CompareSync.h"
#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/StoredLists/SyncPresets.h"
#include "VeltripDesktop/ControlTitle.h"
#include "VeltripPlatform/AlertPresenter.h"
#include "VeltripPlatform/MainQueue.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <malloc.h>

namespace veltrip {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// For example "Applied preset" and "Photos" give: Applied preset "Photos".
std::string presetMessage(std::string_view opening, std::string_view name) {
    return fmt::format("{} \"{}\".", opening, name);
}

// Code that fills a field compares once it is done, so the filling is no edit.
void fill(QLineEdit* field, const QString& path) {
    // Blocks textChanged, which would run pathEdited(). Without it, filling both fields would
    // first compare the new source with the old target. Callers therefore have to call
    // refreshPlan() themselves once the fields are set.
    const QSignalBlocker quiet(field);
    field->setText(path);
}

// Reads back the id that menuNeedsUpdate() stored on a menu item. A null item, or one without
// string data, gives none, and the callers then do nothing.
std::optional<std::string> presetID(const QAction* item) {
    if (item == nullptr || item->data().typeId() != QMetaType::QString)
        return std::nullopt;
    return item->data().toString().toStdString();
}

} // namespace

CompareSyncWindowController::CompareSyncWindowController(FolderPicker sourcePicker, FolderPicker targetPicker,
                                                         SnapshotProvider snapshotProvider,
                                                         ExecuteHandler executeHandler, MainQueue& mainQueue,
                                                         AlertPresenter& alerts)
    : sourcePicker_(std::move(sourcePicker)), targetPicker_(std::move(targetPicker)),
      snapshotProvider_(std::move(snapshotProvider)), executeHandler_(std::move(executeHandler)),
      mainQueue_(mainQueue), alerts_(alerts),
      frame_(std::make_unique<ToolWindow>(ToolWindow::Frame{.title = "Compare Folders",
                                                            .content = {860, 520},
                                                            .minimum = QSize(740, 420),
                                                            .listMinimum = 260,
                                                            .fitted = true})),
      lifetime_(std::make_shared<CompareSyncWindowController*>(this)) {
    // Comes last because it adds its controls to frame_, which the initializer list has to have
    // made by then.
    buildContent();
}

CompareSyncWindowController::~CompareSyncWindowController() {
    // Taking the window down ends editing in a field, where an input method may still commit text:
    // that would start a comparison of a controller that is going away.
    for (QLineEdit* field : {sourceField_, targetField_})
        field->disconnect(this);
    // The controls go with the window, so the raw widget pointers must not be used from here on.
    frame_.reset();
    // From here a result still waiting in the main queue fails to lock its weak pointer and just
    // lowers the running count.
    lifetime_.reset();
    // Destroying a std::thread that is still joinable ends the program, so finished workers are
    // joined as well as running ones. The wait also keeps a worker from posting to the main queue
    // after the controller is gone.
    for (auto& worker : workers_)
        worker.thread.join();
}

QWidget* CompareSyncWindowController::window() const {
    return frame_->window();
}

// clicked carries a checked flag that the action doesn't take; Qt drops the surplus argument.
QPushButton* CompareSyncWindowController::button(const QString& title,
                                                 void (CompareSyncWindowController::*action)()) {
    QPushButton* made = frame_->makeButton(title);
    connect(made, &QPushButton::clicked, this, action);
    return made;
}

void CompareSyncWindowController::buildContent() {
    frame_->addHeader(
        QStringLiteral("arrow.left.arrow.right"), QStringLiteral("Compare Folders"),
        QStringLiteral("See which files are new, changed, or missing before you copy or update."));

    sourceField_ = new QLineEdit;
    sourceField_->setPlaceholderText(QStringLiteral("Path to the source folder"));
    targetField_ = new QLineEdit;
    targetField_->setPlaceholderText(QStringLiteral("Path to the target folder"));
    // Every change of a path compares again, typed or set by a screen reader; a comparison still
    // running for an older text is dropped when it ends.
    for (QLineEdit* field : {sourceField_, targetField_})
        connect(field, &QLineEdit::textChanged, this, &CompareSyncWindowController::pathEdited);
    auto* form = new QWidget;
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnMinimumWidth(0, 54);
    // The middle column takes the extra width, so the path fields grow with the window while
    // labels and buttons keep theirs.
    grid->setColumnStretch(1, 1);
    grid->addWidget(ToolWindow::makeFormLabel(QStringLiteral("Source"), sourceField_), 0, 0);
    grid->addWidget(sourceField_, 0, 1);
    grid->addWidget(button(QStringLiteral("Choose Source…"), &CompareSyncWindowController::chooseSource), 0,
                    2);
    grid->addWidget(ToolWindow::makeFormLabel(QStringLiteral("Target"), targetField_), 1, 0);
    grid->addWidget(targetField_, 1, 1);
    grid->addWidget(button(QStringLiteral("Choose Target…"), &CompareSyncWindowController::chooseTarget), 1,
                    2);
    frame_->addCard(form);

    // The identifiers are the ones cellText() tests for. A column added here needs a branch there
    // too, or its cells stay empty.
    std::vector<ToolTableModel::Column> columns = {
        {nameColumn, QStringLiteral("Name"), 220, Qt::ElideMiddle},
        {stateColumn, QStringLiteral("State"), 95, Qt::ElideMiddle},
        {actionColumn, QStringLiteral("Plan"), 80, Qt::ElideMiddle},
        {sourceColumn, QStringLiteral("Source"), 210, Qt::ElideMiddle},
        {targetColumn, QStringLiteral("Target"), 210, Qt::ElideMiddle},
    };
    // Both callbacks read plan_ at the moment they are called, so a change of plan_ has to be
    // followed by a reload of the model, as showPlan() does.
    ToolTableModel::Source source;
    source.rowCount = [this] { return static_cast<int>(plan_.rows.size()); };
    // No state colours: every row is drawn in the table's own text colour.
    source.cell = [this](int row, const std::string& column) {
        return ToolTableModel::Cell{cellText(row, column), ToolTone::label};
    };
    // Owned by the controller, not by the table: the destructor takes the window down first, so
    // the model outlives the view that reads it.
    model_ = new ToolTableModel(std::move(columns), std::move(source), this);
    tableView_ = frame_->addTable(model_);
    tableView_->setContextMenuPolicy(Qt::NoContextMenu);

    emptyState_ =
        new EmptyStateView(QStringLiteral("arrow.left.arrow.right"), QStringLiteral("Choose two folders"),
                           QStringLiteral("Pick a source and a target folder to see which files are new, "
                                          "changed, or missing before you copy."));
    // Laid over the whole list, header included.
    auto* overlay = new QVBoxLayout(tableView_);
    overlay->setContentsMargins(0, 0, 0, 0);
    overlay->addWidget(emptyState_);

    presetsMenu_ = new QMenu(frame_->window());
    connect(presetsMenu_, &QMenu::aboutToShow, this, &CompareSyncWindowController::menuNeedsUpdate);
    presetsButton_ = frame_->makeButton(QStringLiteral("Presets"));
    presetsButton_->setMenu(presetsMenu_);
    executeButton_ = button(QStringLiteral("Copy / Update"), &CompareSyncWindowController::execute);
    // There is nothing to copy until a comparison has ended; finishComparison() is the one place
    // that enables the button.
    executeButton_->setEnabled(false);
    frame_->addButtonRow({button(QStringLiteral("Refresh"), &CompareSyncWindowController::refresh),
                          presetsButton_, ToolWindow::flexibleSpace,
                          button(QStringLiteral("Close"), &CompareSyncWindowController::closePanel),
                          executeButton_});
    frame_->addStatusLine();
}

// Without a preset id, a folder that isn't given empties its field, so a path from an earlier use
// of the window doesn't linger. With an id whose preset is gone, the fields stay as they were and
// the status line says so; the window is presented either way.
void CompareSyncWindowController::show(const std::optional<std::string>& source,
                                       const std::optional<std::string>& target,
                                       const std::optional<std::string>& presetID) {
    if (presetID) {
        applyPreset(*presetID);
    } else {
        fill(sourceField_, qt(source.value_or("")));
        fill(targetField_, qt(target.value_or("")));
        refreshPlan(std::nullopt);
    }
    frame_->present();
}

// Cancelling the picker leaves the field, the plan and a running comparison untouched.
void CompareSyncWindowController::chooseSource() {
    if (const auto folder = sourcePicker_()) {
        fill(sourceField_, qt(*folder));
        refreshPlan(std::nullopt);
    }
}

void CompareSyncWindowController::chooseTarget() {
    if (const auto folder = targetPicker_()) {
        fill(targetField_, qt(*folder));
        refreshPlan(std::nullopt);
    }
}

void CompareSyncWindowController::pathEdited() {
    refreshPlan(std::nullopt);
}

void CompareSyncWindowController::refresh() {
    refreshPlan("Refreshed compare preview.");
}

void CompareSyncWindowController::closePanel() {
    frame_->close();
}

// Two early exits need no file access: an empty path and two equal paths. Otherwise the old rows
// stay in the table until the new result lands, with the execute button disabled so that they
// can't be queued meanwhile.
void CompareSyncWindowController::refreshPlan(const std::optional<std::string>& message) {
    // Raised before the checks below, so that their notices also outdate a comparison still
    // running. If number 4 is under way and the user empties a field, the request becomes 5 and
    // the result of 4 can't overwrite the notice.
    const std::int64_t generation = ++*scanGeneration_;
    const std::string source = Favorites::normalizePath(sourceField_->text().toStdString());
    const std::string target = Favorites::normalizePath(targetField_->text().toStdString());
    if (source.empty() || target.empty()) {
        showPlanWithoutRows(source, target, true, message.value_or("Choose two folders to compare."));
        return;
    }
    // Compared after normalizing, so two spellings that normalize to the same path count as one
    // folder. This notice takes precedence over the caller's message.
    if (source == target) {
        showPlanWithoutRows(source, target, false, "Source and target must be different folders.");
        return;
    }
    executeButton_->setEnabled(false);
    setStatus("Comparing folders…");
    startComparison(generation, source, target, message);
}

// Replaces the plan as well as the text, so rows of an earlier pair can't be executed. The
// emptyState flag tells "nothing chosen yet", where the overlay invites a choice, from a pair that
// was chosen but can't be compared, where the table is left bare.
void CompareSyncWindowController::showPlanWithoutRows(const std::string& source, const std::string& target,
                                                      bool emptyState, const std::string& status) {
    showPlan(CompareSync::Plan(source, target, {}));
    emptyState_->setVisible(emptyState);
    executeButton_->setEnabled(false);
    setStatus(status);
}

void CompareSyncWindowController::startComparison(std::int64_t generation, const std::string& source,
                                                  const std::string& target,
                                                  const std::optional<std::string>& message) {
    // Threads whose result is already posted are joined here, so they never pile up.
    const auto finished = std::partition(workers_.begin(), workers_.end(),
                                         [](const Worker& worker) { return !worker.done->load(); });
    for (auto it = finished; it != workers_.end(); ++it)
        it->thread.join();
    // Erased after the joins, as a joinable thread must not be destroyed.
    workers_.erase(finished, workers_.end());

    // Kept on the heap and shared, because the Worker that holds it moves about in the vector
    // while the thread still has to set it.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Counted before the thread exists, so the matching decrement can't come first.
    ++*running_;
    std::weak_ptr<CompareSyncWindowController*> weak = lifetime_;
    // The thread captures copies and shared pointers but not the controller itself, so it touches
    // no member or widget. The main queue is the one thing held by reference.
    std::thread thread([provider = snapshotProvider_, &mainQueue = mainQueue_, weak, generation, source,
                        target, message, done, running = running_, newest = scanGeneration_] {
        // A folder that is not there is no empty folder: every item of the other side would look new,
        // ready to be copied into nothing.
        std::optional<std::string> missing;
        // Starts with the two roots and no rows, which is what finishComparison() gets when a
        // folder is missing. The shared pointer lets the queued callback move the plan out instead
        // of copying its rows.
        auto plan = std::make_shared<CompareSync::Plan>(source, target, std::vector<CompareSync::Row>{});
        // Numbers only rise, so once this is true it stays true. With generation 4 and newest 5,
        // the comparison gives up.
        const auto superseded = [&] { return newest->load() != generation; };
        auto sourceEntries = provider(source);
        // The second folder isn't listed when the first is missing or a newer request has come in,
        // which saves the slow part of the work.
        auto targetEntries = sourceEntries && !superseded() ? provider(target) : std::nullopt;
        // Asked again because a newer request may have arrived during either listing. It has to
        // come before the tests for missing folders: a target skipped as superseded is also none,
        // and would be reported as not there.
        if (superseded())
            sourceEntries.reset();
        else if (!sourceEntries)
            missing = "The source folder isn't there. Choose an existing folder.";
        else if (!targetEntries)
            missing = "The target folder isn't there. Choose an existing folder.";
        else
            *plan = CompareSync::plan(source, target, std::move(*sourceEntries), std::move(*targetEntries));
        // Both snapshots are free again, tens of megabytes for a big folder, left in this thread's
        // arena of malloc's: hand them back, or the next comparison, which may run in another arena,
        // comes on top of them while the plan shown is held too.
        ::malloc_trim(0);
        // Posted for a superseded comparison too, with an empty plan, because the running count is
        // lowered in this callback; finishComparison() then drops the result by its number.
        mainQueue.async([weak, generation, plan, message, missing, running] {
            // Counted down where the result lands, so that whoever waits for it sees it delivered.
            --*running;
            if (auto controller = weak.lock())
                (*controller)->finishComparison(generation, std::move(*plan), message, missing);
        });
        // Set as the last step, so that a join prompted by this flag waits for little more than
        // the thread's exit.
        done->store(true);
    });
    workers_.push_back(Worker{std::move(thread), std::move(done)});
}

// Runs in the main queue's callback. Its generation test repeats the worker's, since a request can
// still arrive between posting and delivery.
void CompareSyncWindowController::finishComparison(std::int64_t generation, CompareSync::Plan plan,
                                                   const std::optional<std::string>& message,
                                                   const std::optional<std::string>& missing) {
    // A newer request, or a check that needed no comparison, has the screen now.
    if (generation != scanGeneration_->load())
        return;
    if (missing) {
        showPlanWithoutRows(plan.sourceRoot, plan.targetRoot, false, message.value_or(*missing));
        return;
    }
    // Counted before the plan is moved away on the next line.
    const std::size_t executable = plan.executableCount();
    showPlan(std::move(plan));
    emptyState_->hide();
    executeButton_->setEnabled(executable > 0);
    setStatus(message.value_or(fmt::format(
        "{} item(s) ready to copy or update. Missing target-only items are previewed but not deleted.",
        executable)));
}

// The plan handed over is the one last shown, not a fresh listing. The handler's reason, or the
// queued notice, travels through refreshPlan() as its message, so the new comparison doesn't
// replace it with its own count.
void CompareSyncWindowController::execute() {
    const std::size_t executable = plan().executableCount();
    if (executable < 1)
        return;
    const auto message = executeHandler_(plan());
    refreshPlan(message.value_or(fmt::format("Queued {} copy/update item(s).", executable)));
}

// Items carry the preset's id instead of the preset or its position, and the id is looked up in
// storage again when picked. A list that changed after the menu was built therefore can't lead to
// the wrong preset.
void CompareSyncWindowController::menuNeedsUpdate() {
    presetsMenu_->clear();
    presetsMenu_->addAction(QStringLiteral("Save Current as Preset…"), this,
                            &CompareSyncWindowController::saveCurrentAsPreset);
    presetsMenu_->addSeparator();
    const auto presets = SyncPresets::load();
    // The early return also leaves out the Delete Preset submenu, which would have nothing in it.
    if (presets.empty()) {
        presetsMenu_->addAction(QStringLiteral("No Saved Presets"))->setEnabled(false);
        return;
    }
    for (const auto& preset : presets) {
        QAction* item = presetsMenu_->addAction(ControlTitle::literal(
            fmt::format("{} - {} \u2192 {}", preset.name, Favorites::defaultLabel(preset.sourcePath),
                        Favorites::defaultLabel(preset.targetPath))));
        item->setData(qt(preset.id));
        // Capturing the raw pointer works because the item is the sender of the signal and so
        // exists while the handler is called.
        connect(item, &QAction::triggered, this, [this, item] { applyPresetItem(item); });
    }
    presetsMenu_->addSeparator();
    QMenu* deleteMenu = presetsMenu_->addMenu(QStringLiteral("Delete Preset"));
    for (const auto& preset : presets) {
        QAction* item = deleteMenu->addAction(ControlTitle::literal(preset.name));
        item->setData(qt(preset.id));
        connect(item, &QAction::triggered, this, [this, item] { deletePresetItem(item); });
    }
}

void CompareSyncWindowController::applyPresetItem(const QAction* item) {
    if (const auto id = presetID(item))
        applyPreset(*id);
}

// Reached from the menu and from show(), both of which may hold an id that has since been deleted.
// In that case neither the fields nor the plan change.
void CompareSyncWindowController::applyPreset(const std::string& id) {
    const auto preset = SyncPresets::preset(id, SyncPresets::load());
    if (!preset) {
        setStatus("That preset is no longer available.");
        return;
    }
    fill(sourceField_, qt(preset->sourcePath));
    fill(targetField_, qt(preset->targetPath));
    // The message goes along with the comparison, so the preset's name appears when the result
    // does, after "Comparing folders…".
    refreshPlan(presetMessage("Applied preset", preset->name));
}

// Takes the paths from the fields, not from plan_, so a pair can be saved while its comparison is
// still running.
void CompareSyncWindowController::saveCurrentAsPreset() {
    const std::string source = Favorites::normalizePath(sourceField_->text().toStdString());
    const std::string target = Favorites::normalizePath(targetField_->text().toStdString());
    if (!SyncPresets::isValidPair(source, target)) {
        refreshPlan("Choose two different folders before saving a preset.");
        return;
    }
    const std::string pairing = SyncPresets::describe(source, target);
    Alert alert;
    alert.style = Alert::Style::informational;
    alert.messageText = "Save Sync Preset";
    alert.informativeText = "This preset will remember the pairing " + pairing + ".";
    alert.buttons = {"Save", "Cancel"};
    // The pairing doubles as the suggested name, which the user may replace.
    alert.textField = pairing;
    const AlertAnswer answer = alerts_.ask(alert);
    // The answer is an index into the buttons above: 0 is Save, and anything else leaves storage
    // untouched.
    if (answer.button != std::size_t{0})
        return;
    // Trimmed before the test, so a name of nothing but spaces is refused like an empty one.
    const std::string name = Text::trimmed(answer.text);
    if (name.empty()) {
        setStatus("Enter a name to save a preset.");
        return;
    }
    const auto presets = SyncPresets::load();
    const std::string lowered = Text::lowercased(name);
    // Looked up in the list as it was before saving, because afterwards the name would be there in
    // either case. Case is ignored: "photos" finds "Photos". The result only picks the wording of
    // the status, and it points into presets, which has to stay unchanged until then.
    const auto existing =
        std::find_if(presets.begin(), presets.end(), [&](const SyncPresets::SyncPreset& preset) {
            return Text::lowercased(preset.name) == lowered;
        });
    if (!SyncPresets::save(SyncPresets::saving(name, source, target, presets, Date::now()))) {
        setStatus("The preset could not be saved.");
        return;
    }
    // An update keeps the stored name, letter case included.
    setStatus(existing == presets.end() ? presetMessage("Saved preset", name)
                                        : presetMessage("Updated preset", existing->name));
}

// The preset is found before it is removed, since its name is needed for the closing message. An
// id that is already gone ends quietly. The fields and the plan shown stay as they are, even if
// they came from this preset.
void CompareSyncWindowController::deletePresetItem(const QAction* item) {
    const auto id = presetID(item);
    if (!id)
        return;
    const auto presets = SyncPresets::load();
    const auto preset = SyncPresets::preset(*id, presets);
    if (!preset)
        return;
    if (!SyncPresets::save(SyncPresets::removing(*id, presets))) {
        setStatus("The preset could not be deleted.");
        return;
    }
    setStatus(presetMessage("Deleted preset", preset->name));
}

// The order matters: the model's callbacks read plan_, so it must hold the new rows before the
// reload.
void CompareSyncWindowController::showPlan(CompareSync::Plan plan) {
    plan_ = std::move(plan);
    model_->reload();
}

// Rows outside the plan give an empty text: with 5 rows, both -1 and 5 do. The negative test comes
// first because the cast to an unsigned type would turn -1 into a huge number.
QString CompareSyncWindowController::cellText(int row, const std::string& column) const {
    if (row < 0 || static_cast<std::size_t>(row) >= plan_.rows.size())
        return {};
    const CompareSync::Row item = plan_.rows[static_cast<std::size_t>(row)];
    if (column == nameColumn)
        return qt(item.relativePath);
    if (column == stateColumn)
        return qt(CompareSync::displayText(item.state));
    if (column == actionColumn)
        return qt(CompareSync::displayText(item.action));
    // An item found only in the target has no source path, hence the dash.
    if (column == sourceColumn)
        return item.source ? qt(item.source->fullPath) : QStringLiteral("-");
    // An item not yet in the target shows the path it would be copied to, so a path in this column
    // doesn't mean that the file exists.
    if (column == targetColumn)
        return qt(item.target ? item.target->fullPath
                              : CompareSync::destinationPath(plan_.targetRoot, item.relativePath));
    return {};
}

QString CompareSyncWindowController::statusText() const {
    return frame_->statusText();
}

// Asks whether the overlay itself was hidden. isVisible() would also be false whenever the window
// isn't on screen.
bool CompareSyncWindowController::isEmptyStateVisible() const {
    return !emptyState_->isHidden();
}

void CompareSyncWindowController::setStatus(const std::string& text) {
    frame_->setStatus(qt(text));
}

} // namespace veltrip
