/*
 * Lays out one content widget inside a margin and paints a rounded, bordered background behind it
 * from the current palette.
 */
#include "Veltrip/FlagshipCardView.h"

#include <QHBoxLayout>
#include <QPainter>

namespace veltrip {

FlagshipCardView::FlagshipCardView(QWidget* content, int inset, bool stretchContent, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(0);
    if (stretchContent) {
        layout->addWidget(content);
    } else {
        layout->addWidget(content, 0, Qt::AlignLeft);
        layout->addStretch(1);
    }
}

void FlagshipCardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = palette().color(QPalette::Mid);
    border.setAlphaF(0.7f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(palette().color(QPalette::Base));
    // A pen one pixel wide straddles its path, so the half pixel inset puts the border on whole
    // pixels and keeps it inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace veltrip
