/*
 * Builds one floating panel and reuses it for job results and short notices. Showing either one
 * cancels the running countdown, refills the icon, texts and button, brings the panel forward and
 * starts a new countdown. The countdown, the close button and the Undo button each hide the panel
 * and empty the stored action, so an action runs at most once. Hovering stops the countdown and
 * leaving starts it again in full. A generation number, raised by each of these steps, tells a
 * late timer that it no longer counts.
 */
#include "Veltrip/FileJobs/ResultHUDWindowController.h"

#include "Veltrip/ElidingLabel.h"
#include "Veltrip/HudPanelStyle.h"

#include "Veltrip/WindowChrome.h"
#include "VeltripCore/FileOps/ResultHUDTiming.h"
#include "VeltripDesktop/ControlTitle.h"

#include "VeltripDesktop/PlainToolTip.h"
#include "VeltripDesktop/SymbolImage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <malloc.h>

namespace veltrip {

namespace {

constexpr int panelWidth = 360;
constexpr int panelHeight = 104;
constexpr int iconSize = 28;

QColor colorFor(HUDTint tint) {
    switch (tint) {
    case HUDTint::systemGreen:
        return QColor(48, 209, 88);
    case HUDTint::systemYellow:
        return QColor(255, 214, 10);
    case HUDTint::secondaryLabel:
        return QColor(235, 235, 245, 153);
    }
    // The switch has no default, so a value outside its cases ends here with the secondary grey.
    return QColor(235, 235, 245, 153);
}

// Tells the controller when the pointer enters or leaves the notice.
class HoverWatch final : public QObject {
public:
    HoverWatch(QObject* parent, std::function<void()> onEntered, std::function<void()> onExited)
        : QObject(parent), onEntered_(std::move(onEntered)), onExited_(std::move(onExited)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Enter)
            onEntered_();
        else if (event->type() == QEvent::Leave)
            onExited_();
        // The events are only observed: the base filter answers false, so the panel still handles
        // them itself.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onEntered_;
    std::function<void()> onExited_;
};

} // namespace

// The shared pointer holds only the controller's address. Timers and the hover filter keep weak
// copies of it, and a copy that no longer locks means that the controller is gone.
ResultHUDWindowController::ResultHUDWindowController(Scheduler& scheduler)
    : scheduler_(scheduler), window_(std::make_unique<QWidget>()),
      self_(std::make_shared<ResultHUDWindowController*>(this)) {
    QWidget& panel = *window_;
    makeHudPanel(panel);
    panel.setFixedSize(panelWidth, panelHeight);
    panel.setWindowTitle(QStringLiteral("Veltrip"));

    iconView_ = new QLabel(&panel);
    iconView_->setTextFormat(Qt::PlainText);
    iconView_->setFixedSize(iconSize, iconSize);

    titleLabel_ = new ElidingLabel(&panel);
    QFont titleFont = titleLabel_->font();
    titleFont.setWeight(QFont::DemiBold);
    titleLabel_->setFont(titleFont);

    detailLabel_ = new QLabel(&panel);
    QFont detailFont = detailLabel_->font();
    detailFont.setPointSizeF(detailFont.pointSizeF() - 2);
    detailLabel_->setFont(detailFont);
    detailLabel_->setTextFormat(Qt::PlainText);
    detailLabel_->setWordWrap(true);
    // At most three lines of detail fit the fixed panel height; the tooltip set with the text
    // carries it whole.
    detailLabel_->setMaximumHeight(detailLabel_->fontMetrics().lineSpacing() * 3);
    QPalette detailPalette = detailLabel_->palette();
    detailPalette.setColor(QPalette::WindowText, colorFor(HUDTint::secondaryLabel));
    detailLabel_->setPalette(detailPalette);

    closeButton_ = new QPushButton(&panel);
    closeButton_->setFlat(true);
    closeButton_->setFocusPolicy(Qt::TabFocus);
    closeButton_->setFixedSize(24, 24);
    closeButton_->setIcon(QIcon(SymbolImage::pixmap("xmark", 16, colorFor(HUDTint::secondaryLabel))));
    closeButton_->setToolTip(QStringLiteral("Dismiss"));
    closeButton_->setAccessibleName(QStringLiteral("Dismiss"));
    QObject::connect(closeButton_, &QPushButton::clicked, [this] { close(); });

    undoButton_ = new QPushButton(&panel);
    undoButton_->setFocusPolicy(Qt::TabFocus);
    undoButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QObject::connect(undoButton_, &QPushButton::clicked, [this] { performUndo(); });
    // The notice never takes the keyboard: its Undo is reached from the app's own windows.
    auto* undoKey = new QShortcut(QKeySequence::Undo, &panel);
    undoKey->setContext(Qt::ApplicationShortcut);
    QObject::connect(undoKey, &QShortcut::activated, [this] { undoFromKeyboard(); });
    // The button starts out hidden but already labelled, because no action is stored yet.
    setButton("Undo", "arrow.uturn.backward", false);

    auto* textColumn = new QVBoxLayout;
    textColumn->setSpacing(4);
    textColumn->addStretch();
    textColumn->addWidget(titleLabel_);
    textColumn->addWidget(detailLabel_);
    textColumn->addStretch();

    auto* row = new QHBoxLayout(&panel);
    row->setContentsMargins(18, 10, 10, 10);
    row->setSpacing(12);
    row->addWidget(iconView_, 0, Qt::AlignVCenter);
    row->addLayout(textColumn, 1);
    row->addWidget(undoButton_, 0, Qt::AlignVCenter);
    row->addWidget(closeButton_, 0, Qt::AlignTop);

    // The member behind this weak pointer is declared last and so destroyed first, before the
    // window. An Enter or Leave sent while the window is being torn down finds nothing to call.
    std::weak_ptr<ResultHUDWindowController*> weak = self_;
    panel.installEventFilter(new HoverWatch(
        &panel,
        [weak] {
            if (auto self = weak.lock())
                (*self)->pointerEntered();
        },
        [weak] {
            if (auto self = weak.lock())
                (*self)->pointerExited();
        }));
}

// Defined here, where QWidget is a complete type, as the unique_ptr needs in order to delete it.
ResultHUDWindowController::~ResultHUDWindowController() = default;

void ResultHUDWindowController::show(const std::string& kind,
                                     const std::vector<FileOpExecutor::FileOpReport>& reports,
                                     std::function<void()> undoAction,
                                     const std::optional<std::string>& receipt, bool receiptIsWarning) {
    // Read before the action is moved into its member further down; after the move the parameter
    // could no longer tell.
    const bool hasUndo = static_cast<bool>(undoAction);
    const auto content = ResultHUDContent::forJob(kind, reports, receipt, receiptIsWarning, hasUndo);
    // Returning before the countdown is cancelled leaves a notice already up with its text, its
    // Undo and its remaining time.
    if (!content)
        return;
    cancelDismiss();
    setSymbol(content->symbolName, content->tint);
    titleLabel_->setFullText(QString::fromStdString(content->title));
    detailLabel_->setText(QString::fromStdString(content->detail));
    detailLabel_->setToolTip(PlainToolTip::text(detailLabel_->text()));
    // Replaces the action of the notice shown before, whose Undo can no longer be reached from
    // here.
    undoAction_ = std::move(undoAction);
    offersUndo_ = hasUndo;
    setButton("Undo", "arrow.uturn.backward", hasUndo);
    orderFront();
    // Kept in a member because the pointer leaving the notice starts the same delay again.
    dismissDelay_ = content->dismissDelay;
    scheduleDismiss();
}

void ResultHUDWindowController::showNotice(const std::string& symbolName, HUDTint tint,
                                           const std::string& title, const std::string& detail,
                                           std::optional<NoticeAction> action) {
    cancelDismiss();
    setSymbol(symbolName, tint);
    titleLabel_->setFullText(QString::fromStdString(title));
    detailLabel_->setText(QString::fromStdString(detail));
    detailLabel_->setToolTip(PlainToolTip::text(detailLabel_->text()));
    const bool hasAction = action.has_value();
    // Only the callback is moved out of the action; its title and symbol are still needed for the
    // button below.
    undoAction_ = hasAction ? std::move(action->perform) : nullptr;
    // Keeps Ctrl+Z away from a notice's action: that one runs by a click on its button only.
    offersUndo_ = false;
    if (hasAction)
        setButton(action->title, action->symbolName, true);
    else
        setButton("Undo", "arrow.uturn.backward", false);
    orderFront();
    dismissDelay_ = ResultHUDTiming::dismissDelay(title, detail, hasAction);
    scheduleDismiss();
}

void ResultHUDWindowController::showLeftOutNotice(const std::string& title, const std::string& detail) {
    showNotice("exclamationmark.triangle", HUDTint::systemYellow, title, detail, std::nullopt);
}

void ResultHUDWindowController::close() {
    cancelDismiss();
    window_->hide();
    letGoOfUndo();
}

// The Undo of a large job holds its entry, every item of it: a notice gone can no longer be clicked,
// and the job's memory is handed back once nothing holds it.
void ResultHUDWindowController::letGoOfUndo() {
    // With no action held there is nothing large to free, and the heap trim is skipped.
    if (!undoAction_)
        return;
    // The callback must go before the trim, since only memory already freed can be handed back to
    // the system.
    undoAction_ = nullptr;
    ::malloc_trim(0);
}

void ResultHUDWindowController::performUndo() {
    cancelDismiss();
    // The member is emptied and the panel hidden before the action runs. A second click finds
    // nothing to run, and if the action brings up a notice of its own, neither that notice nor its
    // new callback is wiped out afterwards.
    auto action = std::exchange(undoAction_, nullptr);
    window_->hide();
    if (action)
        action();
}

bool ResultHUDWindowController::undoFromKeyboard() {
    // All three must hold: the button is a job's Undo, it has not been used or let go, and the
    // panel is on screen. Otherwise the key press changes nothing.
    if (!offersUndo_ || !undoAction_ || !window_->isVisible())
        return false;
    performUndo();
    return true;
}

void ResultHUDWindowController::pointerEntered() {
    cancelDismiss();
}

void ResultHUDWindowController::pointerExited() {
    // A Leave that arrives once the notice is hidden must not start a countdown. For a visible one
    // the whole delay runs again: with 4 seconds, a pointer that came after 3 and then leaves
    // gives 4 more, not 1.
    if (window_->isVisible())
        scheduleDismiss();
}

bool ResultHUDWindowController::isVisible() const {
    return window_->isVisible();
}

std::string ResultHUDWindowController::titleText() const {
    return titleLabel_->fullText().toStdString();
}

std::string ResultHUDWindowController::shownTitleText() const {
    return titleLabel_->text().toStdString();
}

std::string ResultHUDWindowController::detailText() const {
    return detailLabel_->text().toStdString();
}

bool ResultHUDWindowController::undoButtonVisible() const {
    // Asks for the button's own hidden flag, not whether it is on screen, so the answer holds even
    // while the whole panel is hidden.
    return !undoButton_->isHidden();
}

std::string ResultHUDWindowController::undoButtonTitle() const {
    return undoButton_->text().toStdString();
}

void ResultHUDWindowController::setSymbol(const std::string& symbolName, HUDTint tint) {
    symbolName_ = symbolName;
    tint_ = tint;
    iconView_->setPixmap(SymbolImage::pixmap(symbolName, iconSize, colorFor(tint)));
}

void ResultHUDWindowController::setButton(const std::string& title, const std::string& symbolName,
                                          bool visible) {
    undoButton_->setText(ControlTitle::literal(title));
    undoButton_->setIcon(QIcon(SymbolImage::pixmap(symbolName, 16, QColor(255, 255, 255))));
    undoButton_->setAccessibleName(QString::fromStdString(title));
    // The shortcut is named only under the title Undo; other titles clear the tooltip left by an
    // earlier notice.
    undoButton_->setToolTip(
        title == "Undo" ? QStringLiteral("Undo (%1)")
                              .arg(QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText))
                        : QString());
    undoButton_->setHidden(!visible);
}

void ResultHUDWindowController::orderFront() {
    bringNoticeFront(*window_);
}

void ResultHUDWindowController::cancelDismiss() {
    // The timer itself stays in the scheduler. It is made void because the number it captured no
    // longer matches: a countdown started at 5 finds 6 and does nothing.
    ++dismissGeneration_;
    dismissPending_ = false;
}

void ResultHUDWindowController::scheduleDismiss() {
    cancelDismiss();
    dismissPending_ = true;
    // Taken after the cancel above has raised the number, so this countdown is the only one that
    // matches.
    const std::uint64_t generation = dismissGeneration_;
    std::weak_ptr<ResultHUDWindowController*> weak = self_;
    // Seconds to whole milliseconds, rounded: 4.0 becomes 4000.
    const auto delay = std::chrono::milliseconds(std::llround(dismissDelay_ * 1000));
    scheduler_.after(delay, [weak, generation] {
        auto self = weak.lock();
        // The lock is tested first, since the number may only be read from a controller that still
        // exists.
        if (!self || (*self)->dismissGeneration_ != generation)
            return;
        (*self)->dismissPending_ = false;
        (*self)->window_->hide();
        (*self)->letGoOfUndo();
    });
}

} // namespace veltrip
