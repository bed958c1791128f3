/*
 * Builds the progress panel of a file job and keeps its texts, bar and Cancel button in step with
 * one state value. begin() resets that state and brings the panel up, update() folds a snapshot
 * into it, and cancel() marks it before running the job's callback. Painting is a separate step:
 * render() copies the state into the widgets, at once or from a one-shot timer when the last paint
 * is too recent. An active timer therefore means that the widgets lag behind the state, and the
 * readers of texts, bar and button paint first in that case.
 */
#include "Veltrip/FileJobs/TransferProgressWindowController.h"

#include "Veltrip/HudPanelStyle.h"

#include "Veltrip/WindowChrome.h"

#include "VeltripDesktop/PlainToolTip.h"
#include "VeltripDesktop/SymbolImage.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace veltrip {

namespace {

constexpr int progressPanelWidth = 390;
constexpr int progressPanelHeight = 132;
constexpr int progressIconSize = 28;
constexpr int iconInset = 18;
// Left edge of the texts: 18 + 28 + 12 = 58, a gap of 12 after the icon.
constexpr int textLeading = iconInset + progressIconSize + 12;
constexpr int cancelWidth = 74;
constexpr int trailingInset = 16;
constexpr int textTop = 16;
// What the icon and the button leave for the texts: 390 - 58 - 12 - 74 - 16 = 230 pixels.
constexpr int textWidth = progressPanelWidth - textLeading - 12 - cancelWidth - trailingInset;
constexpr int barHeight = 6;
constexpr int barBottomInset = 21;

QColor accentColor() {
    return QApplication::palette().color(QPalette::Highlight);
}

QColor secondaryTextColor() {
    return QColor(235, 235, 245, 153);
}

QLabel* makeLabel(QWidget* parent, int pointSizeDelta, bool semibold, const QColor& color) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() + pointSizeDelta);
    font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setTextFormat(Qt::PlainText);
    // The fixed width takes effect before any layout has run, so setElided can already measure
    // against it in the constructor.
    label->setFixedWidth(textWidth);
    return label;
}

// Cuts the text to the label's present width and font, so both must be set beforehand; the tooltip
// keeps the uncut text.
void setElided(QLabel* label, const std::string& text, Qt::TextElideMode mode) {
    const QString full = QString::fromStdString(text);
    label->setText(label->fontMetrics().elidedText(full, mode, label->width()));
    label->setToolTip(PlainToolTip::text(full));
}

} // namespace

// A thin rounded bar: the bare track at 0, and at least a full dot for anything above 0.
class TransferBar final : public QWidget {
public:
    explicit TransferBar(QWidget* parent) : QWidget(parent) {
        setAccessibleName(QStringLiteral("Transfer progress"));
        setFraction(0);
    }

    double fraction() const { return fraction_; }
    void setFraction(double fraction) {
        fraction_ = fraction;
        setAccessibleDescription(QString::number(fraction));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF bounds = rect();
        const double radius = bounds.height() / 2;
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.18f));
        painter.drawRoundedRect(bounds, radius, radius);
        if (fraction_ > 0) {
            // Never narrower than the bar is high: 1 % of a 356 pixel bar would be 3.56, so a
            // round dot of 6 is drawn instead.
            const double width = std::max(bounds.height(), bounds.width() * fraction_);
            painter.setBrush(accentColor());
            painter.drawRoundedRect(QRectF(0, 0, width, bounds.height()), radius, radius);
        }
    }

private:
    double fraction_ = 0;
};

TransferProgressWindowController::TransferProgressWindowController() : window_(std::make_unique<QWidget>()) {
    QWidget& panel = *window_;
    makeHudPanel(panel);
    panel.setFixedSize(progressPanelWidth, progressPanelHeight);
    panel.setWindowTitle(QStringLiteral("Transfer progress"));

    iconView_ = new QLabel(&panel);
    iconView_->setTextFormat(Qt::PlainText);
    iconView_->setGeometry(iconInset, iconInset, progressIconSize, progressIconSize);

    auto* textColumn = new QWidget(&panel);
    auto* stack = new QVBoxLayout(textColumn);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(3);
    titleLabel_ = makeLabel(textColumn, 0, true, QColor(255, 255, 255));
    detailLabel_ = makeLabel(textColumn, -2, false, secondaryTextColor());
    byteLabel_ = makeLabel(textColumn, -2, false, secondaryTextColor());
    stack->addWidget(titleLabel_);
    stack->addWidget(detailLabel_);
    stack->addWidget(byteLabel_);
    stack->addStretch();
    // The column is 132 - 16 - 21 - 6 - 4 = 85 high and ends at 101, four pixels above the bar,
    // which starts at 105.
    textColumn->setGeometry(textLeading, textTop, textWidth,
                            progressPanelHeight - textTop - barBottomInset - barHeight - 4);

    bar_ = new TransferBar(&panel);
    bar_->setGeometry(iconInset, progressPanelHeight - barBottomInset - barHeight,
                      progressPanelWidth - iconInset - trailingInset, barHeight);

    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), &panel);
    cancelButton_->setFocusPolicy(Qt::NoFocus);
    cancelButton_->setGeometry(progressPanelWidth - trailingInset - cancelWidth, textTop, cancelWidth,
                               cancelButton_->sizeHint().height());
    QObject::connect(cancelButton_, &QPushButton::clicked, [this] { cancel(); });

    renderTimer_ = std::make_unique<QTimer>();
    renderTimer_->setSingleShot(true);
    QObject::connect(renderTimer_.get(), &QTimer::timeout, [this] { render(); });

    // Needs the labels, the bar, the button and the timer, so it comes last.
    render();
}

// Defined here because the header only declares QWidget and QTimer, and unique_ptr needs the full
// types to delete them.
TransferProgressWindowController::~TransferProgressWindowController() = default;

// The callback and the state are replaced together, so Cancel cannot reach the previous job. The
// new state is painted before the panel comes up, which also drops a paint still pending from that
// job.
void TransferProgressWindowController::begin(const std::string& kind, std::function<void()> onCancel) {
    onCancel_ = std::move(onCancel);
    state_ = TransferProgressPanel::begun(kind);
    iconView_->setPixmap(SymbolImage::pixmap(state_.symbolName, progressIconSize, accentColor()));
    render();
    bringNoticeFront(*window_);
}

void TransferProgressWindowController::update(const std::string& kind,
                                              const FileOpExecutor::Progress& progress) {
    state_ = TransferProgressPanel::updated(std::move(state_), kind, progress);
    // A change of phase shows at once; snapshots of a running job wait for the next paint.
    const auto sinceRender = std::chrono::steady_clock::now() - lastRender_;
    // With a last paint 40 ms ago the snapshot is drawn now; at 10 ms ago it is left to the timer,
    // due in about 23 ms.
    if (progress.phase != FileOpExecutor::Progress::Phase::running || sinceRender >= paintInterval) {
        render();
        return;
    }
    // A timer already running will draw the newest state when it fires, so later snapshots only
    // replace the state. Restarting it each time could put the paint off for as long as snapshots
    // keep coming.
    if (!renderTimer_->isActive()) {
        renderTimer_->start(
            int(std::chrono::ceil<std::chrono::milliseconds>(paintInterval - sinceRender).count()));
    }
}

void TransferProgressWindowController::cancel() {
    state_ = TransferProgressPanel::cancelClicked(std::move(state_));
    render();
    // The button is disabled now, so this runs once per job.
    if (onCancel_)
        onCancel_();
}

void TransferProgressWindowController::orderOut() {
    window_->hide();
}

std::string TransferProgressWindowController::titleText() const {
    renderPending();
    return titleLabel_->text().toStdString();
}

std::string TransferProgressWindowController::detailText() const {
    renderPending();
    return detailLabel_->text().toStdString();
}

std::string TransferProgressWindowController::byteText() const {
    renderPending();
    return byteLabel_->text().toStdString();
}

double TransferProgressWindowController::barFraction() const {
    renderPending();
    return bar_->fraction();
}

bool TransferProgressWindowController::cancelEnabled() const {
    renderPending();
    return cancelButton_->isEnabled();
}

// Lets the const readers answer from the widgets without returning texts older than the state.
void TransferProgressWindowController::renderPending() const {
    if (renderTimer_->isActive())
        render();
}

void TransferProgressWindowController::render() const {
    // This paint covers whatever the timer was waiting to draw, and a stopped timer is what tells
    // renderPending that nothing is outstanding.
    renderTimer_->stop();
    lastRender_ = std::chrono::steady_clock::now();
    setElided(titleLabel_, state_.title, Qt::ElideRight);
    // The end of a long file name is the part that tells items apart.
    setElided(detailLabel_, state_.detail, Qt::ElideMiddle);
    setElided(byteLabel_, state_.byteText, Qt::ElideRight);
    // Setting the bar schedules a repaint and rewrites its accessible description, so an unchanged
    // fraction is skipped.
    if (bar_->fraction() != state_.fraction)
        bar_->setFraction(state_.fraction);
    cancelButton_->setEnabled(state_.cancelEnabled);
}

} // namespace veltrip
