#include "Veltrip/Shelf/ShelfClickArea.h"

#include <QMouseEvent>

namespace veltrip {

ShelfClickArea::ShelfClickArea(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
}

void ShelfClickArea::click() {
    if (onClick_)
        onClick_();
}

void ShelfClickArea::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ShelfClickArea::mouseReleaseEvent(QMouseEvent* event) {
    const bool clicked =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (clicked)
        click();
}

} // namespace veltrip
