/*
 * Paints the translucent marquee band across the widget's whole area, leaving the rows beneath
 * visible and clickable.
 */
#include "Veltrip/Shelf/ShelfMarqueeBandView.h"

#include <QApplication>
#include <QPainter>

namespace veltrip {

ShelfMarqueeBandView::ShelfMarqueeBandView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ShelfMarqueeBandView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Half-pixel insets centre the one-wide pen inside the edge: at width 100 the outline runs
    // from 0.5 to 99.5, unclipped.
    const QRectF band = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor accent = QApplication::palette().color(QPalette::Highlight);
    accent.setAlphaF(0.15f);
    painter.fillRect(band, accent);
    accent.setAlphaF(0.8f);
    painter.setPen(QPen(accent, 1));
    painter.drawRect(band);
}

} // namespace veltrip
