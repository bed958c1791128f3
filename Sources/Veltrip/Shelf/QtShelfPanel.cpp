/*
 * Holds the Shelf's card in a top-level Qt window and translates between its callers' y-up frames
 * and Qt's y-down geometry. Requests about stacking and Spaces go to the window server under the
 * native window id, which exists only once Qt has created the window. Showing the panel therefore
 * applies the stored state again. Moves and closes are passed on through onMoved and onWillClose,
 * and each resize cuts the rounded window shape anew.
 */
#include "Veltrip/Shelf/QtShelfPanel.h"

#include "Veltrip/WindowSpaceRepair.h"

#include "VeltripDesktop/WindowServer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace veltrip {

namespace {

// Without a primary screen this is an empty rectangle at the origin, so the conversions below
// measure from 0.
QRect mainScreenGeometry() {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->geometry();
    return {};
}

} // namespace

// Falls back to the session's own window server when the caller passes none.
QtShelfPanel::QtShelfPanel(ShelfModel& model, ShelfView::Services services,
                           std::shared_ptr<WindowServer> windowServer)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint),
      windowServer_(windowServer ? std::move(windowServer)
                                 : std::shared_ptr<WindowServer>(WindowServer::forSession())) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing only hides the panel, so the same object and its card can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    setWindowTitle(QStringLiteral("Shelf"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dock geometry alone sizes the window: the empty tab and the rail are narrower than the
    // card's other faces want, and a minimum taken from them would widen the window past its place.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    view_ = new ShelfView(model, std::move(services), this);
    layout->addWidget(view_);
    resize(320, 360);
}

QtShelfPanel::~QtShelfPanel() = default;

// The y axis flips about the main screen's bottom edge, taken as y plus height because
// QRect::bottom() is one pixel less. On a main screen 1080 high at y 0, a frame at y 200 with
// height 360 has its upper edge at 560, so the window's top is 1080 - 560 = 520.
QRect QtShelfPanel::topLeftRect(const Rect& frame, const QRect& mainScreen) {
    const double bottom = mainScreen.y() + mainScreen.height();
    return QRect(static_cast<int>(std::lround(frame.x)), static_cast<int>(std::lround(bottom - frame.maxY())),
                 static_cast<int>(std::lround(frame.width)), static_cast<int>(std::lround(frame.height)));
}

// Inverse of topLeftRect: top 520 with height 360 gives 1080 - 880 = 200 again. Fractions rounded
// away on the way in do not come back.
Rect QtShelfPanel::yUpFrame(const QRect& rect, const QRect& mainScreen) {
    const double bottom = mainScreen.y() + mainScreen.height();
    return Rect{double(rect.x()), bottom - (rect.y() + rect.height()), double(rect.width()),
                double(rect.height())};
}

bool QtShelfPanel::isVisible() const {
    return QWidget::isVisible();
}

Rect QtShelfPanel::frame() const {
    return yUpFrame(geometry(), mainScreenGeometry());
}

void QtShelfPanel::setFrame(const Rect& frame) {
    setGeometry(topLeftRect(frame, mainScreenGeometry()));
}

// Returns 0 until the native window exists. The attribute is tested first because winId() would
// itself create the window.
std::uint32_t QtShelfPanel::nativeWindow() const {
    if (!testAttribute(Qt::WA_WState_Created))
        return 0;
    return static_cast<std::uint32_t>(winId());
}

void QtShelfPanel::orderFrontRegardless() {
    // Has to be read before show(), which makes the panel visible.
    const bool wasHidden = !isVisible();
    show();
    // Showing names the app's own leader as the window's owner again.
    if (wasHidden && followedWindow_ != 0 && nativeWindow() != 0)
        windowServer_->setStaysAbove(nativeWindow(), followedWindow_);
    raise();
    // Applies what setMovesToActiveSpace could only store if it was called before show() had
    // created the native window.
    if (movesToActiveSpace_ && nativeWindow() != 0) {
        windowServer_->setJoinsAllSpaces(nativeWindow(), false);
        windowServer_->setKeepsAbove(nativeWindow(), true);
    }
}

void QtShelfPanel::orderOut() {
    hide();
}

bool QtShelfPanel::isOnActiveSpace() const {
    const std::uint32_t window = nativeWindow();
    return window != 0 && windowServer_->isOnScreen(window);
}

// The flag is kept even without a native window; orderFrontRegardless acts on it later.
void QtShelfPanel::setMovesToActiveSpace(bool moves) {
    movesToActiveSpace_ = moves;
    if (nativeWindow() != 0)
        windowServer_->setKeepsAbove(nativeWindow(), moves);
}

// An empty value and 0 both mean that no window is followed. Takes effect only once the native
// window exists: an earlier call returns without storing the id. Repeating the current id costs no
// window server call.
void QtShelfPanel::setFollowedWindow(std::optional<std::uint32_t> window) {
    const std::uint32_t native = nativeWindow();
    if (native == 0 || window.value_or(0) == followedWindow_)
        return;
    followedWindow_ = window.value_or(0);
    windowServer_->setStaysAbove(native, followedWindow_);
}

void QtShelfPanel::setMovableByBackground(bool movable) {
    movableByBackground_ = movable;
}

// Lays a short-lived overlay on the card that fades in over 160 ms, then out over 550 ms, and
// deletes itself. The effect and both animations are children of the overlay, so they go with it.
void QtShelfPanel::flashAttention() {
    auto* flash = new QWidget(this);
    // The name limits the style rule to the overlay and lets resizeEvent find it.
    flash->setObjectName(QStringLiteral("ShelfFlash"));
    // Never takes a click meant for the card below.
    flash->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QColor accent = QApplication::palette().color(QPalette::Highlight);
    flash->setStyleSheet(
        QStringLiteral("#ShelfFlash { border: 2.5px solid rgba(%1, %2, %3, 255); border-radius: %4px;"
                       " background: rgba(%1, %2, %3, 41); }")
            .arg(accent.red())
            .arg(accent.green())
            .arg(accent.blue())
            .arg(cornerRadius));
    flash->setGeometry(rect());
    auto* opacity = new QGraphicsOpacityEffect(flash);
    opacity->setOpacity(0);
    flash->setGraphicsEffect(opacity);
    flash->show();
    flash->raise();
    // With no start value set, each animation begins at the opacity found when it starts: 0 here,
    // and the reached 1.0 for the fade-out.
    auto* fadeIn = new QPropertyAnimation(opacity, "opacity", flash);
    fadeIn->setDuration(160);
    fadeIn->setEndValue(1.0);
    fadeIn->setEasingCurve(QEasingCurve::OutCubic);
    auto* fadeOut = new QPropertyAnimation(opacity, "opacity", flash);
    fadeOut->setDuration(550);
    fadeOut->setEndValue(0.0);
    fadeOut->setEasingCurve(QEasingCurve::InCubic);
    connect(fadeIn, &QPropertyAnimation::finished, fadeOut, [fadeOut] { fadeOut->start(); });
    connect(fadeOut, &QPropertyAnimation::finished, flash, &QObject::deleteLater);
    fadeIn->start();
}

void QtShelfPanel::checkSpaceLater() {
    WindowSpaceRepair::checkLater(this);
}

void QtShelfPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Rounded by the window's shape itself, so no compositor is needed.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // The mask is a fixed region that doesn't stretch with the window, so it is rebuilt at each
    // size.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    // The overlay is in no layout, so a resize during a flash must fit it by hand.
    for (QWidget* flash : findChildren<QWidget*>(QStringLiteral("ShelfFlash"), Qt::FindDirectChildrenOnly))
        flash->setGeometry(rect());
}

void QtShelfPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Runs for moves made through setFrame as well as for drags by the user; a listener has to
    // tell them apart itself.
    if (onMoved)
        onMoved();
}

void QtShelfPanel::mousePressEvent(QMouseEvent* event) {
    if (!movableByBackground_ || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window manager moves it where it can; elsewhere the panel follows the pointer itself.
    if (windowHandle() != nullptr && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    // Where inside the panel the pointer took hold. Pressing at (500, 300) with the panel at (400,
    // 200) stores (100, 100); moving the pointer to (520, 310) then puts the panel at (420, 210).
    dragOffset_ = event->globalPosition().toPoint() - pos();
    event->accept();
}

void QtShelfPanel::mouseMoveEvent(QMouseEvent* event) {
    // Empty unless the panel does the dragging itself, so a move run by the window manager is not
    // applied twice.
    if (!dragOffset_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    move(event->globalPosition().toPoint() - *dragOffset_);
    event->accept();
}

void QtShelfPanel::mouseReleaseEvent(QMouseEvent* event) {
    dragOffset_.reset();
    QWidget::mouseReleaseEvent(event);
}

void QtShelfPanel::closeEvent(QCloseEvent* event) {
    // Called before the close is handled, while the panel still stands. orderOut hides without a
    // close event and does not come through here.
    if (onWillClose)
        onWillClose();
    QWidget::closeEvent(event);
}

} // namespace veltrip
