/*
 * Turns a left click, or Space, Return or Enter while focused, into a call of one stored action,
 * and repaints on focus changes to draw or clear the ring.
 */
#include "Veltrip/Shelf/ShelfClickArea.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace veltrip {

ShelfClickArea::ShelfClickArea(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab only, so clicking doesn't bring up the ring.
    setFocusPolicy(Qt::TabFocus);
}

void ShelfClickArea::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ShelfClickArea::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void ShelfClickArea::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void ShelfClickArea::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!hasFocus())
        return;
    // Where the keyboard is: the accent round the area.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // The 2-pixel pen is centred on its path; the inset of 1 keeps the whole stroke inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

void ShelfClickArea::click() {
    if (onClick_)
        onClick_();
}

void ShelfClickArea::mousePressEvent(QMouseEvent* event) {
    // Pressing another button while the left is held cancels the click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ShelfClickArea::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the area also cancels it.
    const bool clicked =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (clicked)
        click();
}

} // namespace veltrip
