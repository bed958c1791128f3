/*
 * Drives the Extract Archive window from a listing in progress to an extraction handed to the app.
 * showListing puts it in a reading state with an empty plan; the caller then ends that state with
 * setEntries, presentEmpty or presentFailure. The table, the status line and the Extract button
 * follow plan_, which replan rebuilds from entries_, the chosen policy and exists_ when entries
 * arrive, the policy changes or Extract is pressed. extract asks before replacing anything and
 * leaves the window open unless the handler reports that the job started.
 */
#include "Veltrip/Archives/ExtractWindowController.h"

#include "Veltrip/ControlChanges.h"
#include "Veltrip/QtText.h"

#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripDesktop/PlainToolTip.h"
#include "VeltripPlatform/AlertPresenter.h"
#include "VeltripPlatform/VolumeNames.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace veltrip {

namespace {

using Archives::ExtractPolicy;

// Exactly 1 takes the singular: 1 gives "1 item", while 0 gives "0 items".
std::string counted(int count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A label that shortens a long path in its middle instead of growing the window.
class MiddleElidedLabel final : public QLabel {
public:
    explicit MiddleElidedLabel(QWidget* parent) : QLabel(parent) {
        // File names may contain characters that look like markup; plain text shows them as they
        // are.
        setTextFormat(Qt::PlainText);
        // The ignored horizontal policy keeps the text's own width out of the layout, so a long
        // path cannot widen the window.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    // Keeps the whole text for the tooltip and for later eliding. The refresh is needed because a
    // new text brings no resize event of its own.
    void setFullText(const QString& text) {
        full_ = text;
        setToolTip(PlainToolTip::text(text));
        refresh();
    }
    QString fullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        refresh();
    }

private:
    // Elides from full_, not from the text on show, so widening the label brings back characters
    // dropped earlier. The floor of 40 pixels matters before layout: at width 12 the text is still
    // cut for 40.
    void refresh() { setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(width(), 40))); }

    QString full_;
};

// The header declares these labels as plain QLabel because the subclass is local to this source
// file. The cast is unchecked, so pass only archiveField_ or destinationField_, which buildContent
// creates as MiddleElidedLabel.
MiddleElidedLabel* middleElided(QLabel* label) {
    return static_cast<MiddleElidedLabel*>(label);
}

} // namespace

// The frame must exist before buildContent, which places every widget in its window and stack.
ExtractWindowController::ExtractWindowController(RevealHandler revealHandler, ExecuteHandler executeHandler,
                                                 AlertPresenter& alerts)
    : revealHandler_(std::move(revealHandler)), executeHandler_(std::move(executeHandler)), alerts_(alerts) {
    frame_ = std::make_unique<ToolWindow>(ToolWindow::Frame{
        .title = "Extract Archive", .content = {720, 460}, .minimum = QSize(560, 360), .listMinimum = 260});
    buildContent();
}

ExtractWindowController::~ExtractWindowController() = default;

// Builds the rows from top to bottom: archive, destination, policy, table, buttons, status line.
// Both action buttons start disabled, since there is no plan yet.
void ExtractWindowController::buildContent() {
    QWidget* window = frame_->window();
    auto* stack = frame_->stack();

    archiveField_ = new MiddleElidedLabel(window);
    QFont bold = archiveField_->font();
    bold.setBold(true);
    archiveField_->setFont(bold);
    stack->addWidget(archiveField_);

    destinationField_ = new MiddleElidedLabel(window);
    destinationField_->setForegroundRole(QPalette::PlaceholderText);
    stack->addWidget(destinationField_);

    auto* policyRow = new QHBoxLayout;
    policyRow->setSpacing(8);
    auto* policyLabel = new QLabel("On conflict:", window);
    policyLabel->setTextFormat(Qt::PlainText);
    policyLabel->setForegroundRole(QPalette::PlaceholderText);
    policyRow->addWidget(policyLabel);
    policyControl_ = new QButtonGroup(this);
    policyControl_->setExclusive(true);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    for (const auto policy : Archives::allExtractPolicies) {
        auto* segment = new QPushButton(qtText(Archives::displayText(policy)), window);
        segment->setCheckable(true);
        // In a dialog, an auto-default button takes over Return when it has the focus; switching
        // that off leaves Return to Extract.
        segment->setAutoDefault(false);
        // The button id is the segment's index in allExtractPolicies: the size is read before the
        // push, so the first segment gets 0, the second 1. currentPolicy and selectPolicy both
        // depend on this match.
        policyControl_->addButton(segment, static_cast<int>(policySegments_.size()));
        policySegments_.push_back(segment);
        segments->addWidget(segment);
    }
    // Checked before the change handler is connected, so the initial choice does not call
    // policyChanged while the table is still unbuilt.
    policySegments_.front()->setChecked(true);
    ControlChanges::onChoice(policyControl_, this, [this] { policyChanged(); });
    policyRow->addLayout(segments);
    policyRow->addStretch(1);
    stack->addLayout(policyRow);

    // The callbacks read plan_ when the table asks, without a copy of the rows. Code that replaces
    // plan_ must therefore call model_->reload() afterwards, as showListing, endReading and replan
    // do.
    model_ = new ToolTableModel(
        {{.identifier = "name", .title = "Item", .width = 300, .elide = Qt::ElideMiddle},
         {.identifier = "state", .title = "State", .width = 80, .elide = Qt::ElideMiddle},
         {.identifier = "destination", .title = "Extracts As", .width = 260, .elide = Qt::ElideMiddle}},
        {.rowCount = [this] { return static_cast<int>(plan_.rows.size()); },
         .cell = [this](int row, const std::string& column) { return cell(row, column); }},
        this);
    tableView_ = frame_->addTable(model_);
    tableView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view has no selection model until it is given a model, so this comes after addTable.
    // Setting another model on the view later would replace the selection model and lose this
    // connection.
    connect(tableView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });

    // Lies over the list, centred, while it has no rows.
    emptyMessageField_ = new QLabel(tableView_->viewport());
    emptyMessageField_->setTextFormat(Qt::PlainText);
    emptyMessageField_->setAlignment(Qt::AlignCenter);
    emptyMessageField_->setWordWrap(true);
    emptyMessageField_->setForegroundRole(QPalette::PlaceholderText);
    // Room for three lines of wrapped text, plus 2 pixels; a long failure message stays within
    // that height.
    emptyMessageField_->setMaximumHeight(emptyMessageField_->fontMetrics().lineSpacing() * 3 + 2);
    auto* overlay = new QVBoxLayout(tableView_->viewport());
    overlay->setContentsMargins(16, 0, 16, 0);
    overlay->addWidget(emptyMessageField_, 0, Qt::AlignCenter);
    emptyMessageField_->hide();

    revealButton_ = frame_->makeButton("Reveal Selected");
    closeButton_ = frame_->makeButton("Close");
    extractButton_ = frame_->makeButton("Extract");
    connect(revealButton_, &QPushButton::clicked, this, [this] { reveal(); });
    connect(closeButton_, &QPushButton::clicked, this, [this] { closePanel(); });
    connect(extractButton_, &QPushButton::clicked, this, [this] { extract(); });
    frame_->addButtonRow({revealButton_, ToolWindow::flexibleSpace, closeButton_, extractButton_});
    frame_->setReturnButton(extractButton_);
    revealButton_->setEnabled(false);
    extractButton_->setEnabled(false);
    frame_->addStatusLine();
}

// Gives one cell from the current plan; a row outside it or an unknown column yields an empty
// cell. Rows that will not be written are drawn in the secondary tone, and a refused state in red.
ToolTableModel::Cell ExtractWindowController::cell(int row, const std::string& column) const {
    if (row < 0 || row >= static_cast<int>(plan_.rows.size()))
        return {};
    const auto& item = plan_.rows[static_cast<std::size_t>(row)];
    const ToolTone tone = item.willWrite ? ToolTone::label : ToolTone::secondary;
    const bool refused = item.state == Archives::EntryState::refused;
    if (column == "name")
        return {qtText(item.entryName), tone};
    if (column == "state") {
        if (refused)
            return {qtText(Archives::displayText(item.state)), ToolTone::red};
        // A row that is not refused yet will not be written shows "Skip" in place of its state, so
        // a conflict left alone reads as the outcome and not as the cause.
        return {item.willWrite ? qtText(Archives::displayText(item.state)) : QString("Skip"), tone};
    }
    // A refused item lands nowhere: its place says why.
    if (column == "destination") {
        // The refusal is dereferenced without a check: a row in the refused state must carry its
        // reason.
        if (refused)
            return {qtText(Archives::displayText(*item.refusal, item.refusedMethod)), ToolTone::secondary};
        return {qtText(ReferenceFormat::name(item.destinationPath)), tone};
    }
    return {};
}

// Maps the checked button id back to its policy. checkedId is -1 when nothing is checked, and that
// falls back to keepBoth, which is not the replacing policy.
ExtractPolicy ExtractWindowController::currentPolicy() const {
    const int index = policyControl_->checkedId();
    if (index < 0 || index >= static_cast<int>(Archives::allExtractPolicies.size()))
        return ExtractPolicy::keepBoth;
    return Archives::allExtractPolicies[static_cast<std::size_t>(index)];
}

// Clicks the segment instead of just checking it, so the change runs through the same path as a
// user's choice. A disabled button ignores click(), so this has no effect while the archive is
// being read. The policy must be one of allExtractPolicies.
void ExtractWindowController::selectPolicy(ExtractPolicy policy) {
    const auto found =
        std::find(Archives::allExtractPolicies.begin(), Archives::allExtractPolicies.end(), policy);
    policySegments_[static_cast<std::size_t>(found - Archives::allExtractPolicies.begin())]->click();
}

void ExtractWindowController::setPolicyEnabled(bool enabled) {
    for (auto* segment : policySegments_)
        segment->setEnabled(enabled);
}

bool ExtractWindowController::isPolicyControlEnabled() const {
    return policySegments_.front()->isEnabled();
}

void ExtractWindowController::showListing(const std::string& archivePath, const std::string& destinationDir) {
    archivePath_ = archivePath;
    destinationDir_ = destinationDir;
    entries_.clear();
    // Drops the previous archive's existence test along with its entries, so nothing from the last
    // listing carries over into the new one.
    exists_ = [](const std::string&) { return false; };
    plan_ = Archives::ExtractPlan(archivePath_, destinationDir_, currentPolicy(), {});
    const std::string name = ReferenceFormat::name(archivePath_);
    middleElided(archiveField_)->setFullText(qtText(name));
    middleElided(destinationField_)->setFullText(qtText("Extract to: " + destinationDir_));
    // Set before refreshEmptyMessage, which copies the status line into the message over the empty
    // list.
    frame_->setStatus(qtText("Reading " + name + "\u2026"));
    setPolicyEnabled(false);
    revealButton_->setEnabled(false);
    extractButton_->setEnabled(false);
    model_->reload();
    refreshEmptyMessage();
    frame_->present();
}

// Shared end for a listing that gave nothing to extract. The paths and their labels stay, so the
// window still names the archive the status is about, but the policy and both actions are off.
void ExtractWindowController::endReading(const std::string& status) {
    entries_.clear();
    setPolicyEnabled(false);
    plan_ = Archives::ExtractPlan(archivePath_, destinationDir_, currentPolicy(), {});
    frame_->setStatus(qtText(status));
    revealButton_->setEnabled(false);
    extractButton_->setEnabled(false);
    model_->reload();
    refreshEmptyMessage();
}

void ExtractWindowController::presentEmpty() {
    endReading("This archive is empty.");
}

void ExtractWindowController::presentFailure(const std::string& message) {
    endReading(message);
}

// Takes over the listing and leaves the reading state. exists is kept, not used once: each later
// replan, including the one made by extract, tests the destination with it again.
void ExtractWindowController::setEntries(std::vector<Archives::ZipEntry> entries, Exists exists) {
    entries_ = std::move(entries);
    exists_ = std::move(exists);
    setPolicyEnabled(true);
    replan();
}

// Rebuilds the plan and all that depends on it. The name length limit comes from the destination
// folder's volume. Extract is enabled only if at least one row would be written, so an archive of
// nothing but refused items cannot be started.
void ExtractWindowController::replan() {
    plan_ = Archives::extractPlan(archivePath_, destinationDir_, entries_, currentPolicy(), exists_,
                                  VolumeNames::nameMax(destinationDir_));
    frame_->setStatus(qtText(statusText(plan_)));
    revealButton_->setEnabled(false);
    extractButton_->setEnabled(plan_.writeCount() > 0);
    model_->reload();
    refreshEmptyMessage();
}

// Shows the status text over the list when there are no rows, so callers set the status first;
// otherwise the message would be the previous one.
void ExtractWindowController::refreshEmptyMessage() {
    if (plan_.rows.empty()) {
        emptyMessageField_->setText(frame_->statusText());
        emptyMessageField_->show();
    } else {
        emptyMessageField_->clear();
        emptyMessageField_->hide();
    }
}

// Leaves out the conflict and refused parts when they are zero, and picks the ending by policy.
// Under overwrite, 3 rows with 1 conflict, no refusals and 3 writes give "3 items · 1 conflict · 3
// will extract (conflicts replaced)".
std::string ExtractWindowController::statusText(const Archives::ExtractPlan& plan) {
    if (plan.rows.empty())
        return "This archive is empty.";
    const int rows = static_cast<int>(plan.rows.size());
    const int writes = plan.writeCount();
    std::string text = counted(rows, "item", "items");
    if (plan.conflictCount() > 0)
        text += " \u00b7 " + counted(plan.conflictCount(), "conflict", "conflicts");
    if (plan.refusedCount() > 0)
        text += " \u00b7 " + std::to_string(plan.refusedCount()) + " refused";
    text += " \u00b7 " + std::to_string(writes) + " will extract";
    if (plan.policy == ExtractPolicy::skip)
        text += ", " + std::to_string(plan.skipCount()) + " skipped";
    else if (plan.policy == ExtractPolicy::overwrite)
        text += " (conflicts replaced)";
    return text;
}

// Without entries there is nothing to plan, and a replan would overwrite a failure message with
// the text for an empty archive.
void ExtractWindowController::policyChanged() {
    if (!entries_.empty())
        replan();
}

std::vector<std::string> ExtractWindowController::selectedDestinations() const {
    std::vector<int> rows;
    for (const auto& index : tableView_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model promises no order, so rows selected as 4 then 1 are sorted to give paths
    // in table order.
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> out;
    for (const int row : rows) {
        // plan_ is replaced before the model reloads, so a selected index can briefly lie past the
        // new rows.
        if (row < 0 || row >= static_cast<int>(plan_.rows.size()))
            continue;
        const auto& destination = plan_.rows[static_cast<std::size_t>(row)].destinationPath;
        // Rows without a destination have nothing to reveal; if only such rows are selected,
        // Reveal Selected stays disabled.
        if (!destination.empty())
            out.push_back(destination);
    }
    return out;
}

void ExtractWindowController::tableViewSelectionDidChange() {
    revealButton_->setEnabled(!selectedDestinations().empty());
}

void ExtractWindowController::reveal() {
    const auto destinations = selectedDestinations();
    if (!destinations.empty() && revealHandler_)
        revealHandler_(destinations);
}

bool ExtractWindowController::confirmReplace(int conflictCount) {
    const bool one = conflictCount == 1;
    const std::string n = std::to_string(conflictCount);
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.messageText = "Replace " + n + (one ? " existing item?" : " existing items?");
    alert.informativeText = "Extracting with Replace moves " +
                            (one ? std::string("the existing item") : n + " existing items") +
                            " to the Trash before extracting over " + (one ? "it" : "them") +
                            ". The replaced items can be recovered from the Trash.";
    alert.buttons = {"Replace", "Cancel"};
    // An index into buttons: Escape answers Cancel.
    alert.escapeButton = 1;
    frame_->window()->activateWindow();
    frame_->window()->raise();
    // Index 0 is Replace. Cancel, or a result with no button, compares unequal and counts as a
    // refusal.
    return alerts_.runModal(alert) == std::optional<std::size_t>(0);
}

// Plans afresh, confirms replacements, then hands over the job. The handler receives the entries
// and the policy, not the plan, so the confirmed set is what tells it which destinations the user
// agreed to replace.
void ExtractWindowController::extract() {
    if (entries_.empty())
        return;
    // The destination may have changed since the preview. Testing it again lets an item that
    // appeared meanwhile count as a conflict before the user is asked.
    replan();
    if (plan_.writeCount() < 1)
        return;
    std::set<std::string> confirmed;
    if (currentPolicy() == ExtractPolicy::overwrite && plan_.conflictCount() > 0) {
        if (!confirmReplace(plan_.conflictCount()))
            return;
        // Records exact destination paths, not a general yes, so the consent covers just the
        // conflicts counted in the question. Under the other policies the set stays empty.
        for (const auto& row : plan_.rows) {
            if (row.state == Archives::EntryState::conflict)
                confirmed.insert(row.destinationPath);
        }
    }
    extractButton_->setEnabled(false);
    // A missing handler counts as not started, the same as one that returns false.
    const bool started = executeHandler_ &&
                         executeHandler_(archivePath_, destinationDir_, entries_, currentPolicy(), confirmed);
    if (started) {
        frame_->close();
        return;
    }
    extractButton_->setEnabled(true);
    // After a failed start the window stays open with a fresh plan, and the write count decides
    // again whether Extract is enabled.
    replan();
}

void ExtractWindowController::closePanel() {
    frame_->close();
}

QWidget* ExtractWindowController::window() const {
    return frame_->window();
}

QString ExtractWindowController::archiveText() const {
    return middleElided(archiveField_)->fullText();
}

QString ExtractWindowController::destinationText() const {
    return middleElided(destinationField_)->fullText();
}

QString ExtractWindowController::statusLine() const {
    return frame_->statusText();
}

QString ExtractWindowController::emptyMessage() const {
    // isHidden looks at the label's own hidden flag, so the message is reported even when the
    // window itself is not on screen.
    return emptyMessageField_->isHidden() ? QString() : emptyMessageField_->text();
}

} // namespace veltrip
