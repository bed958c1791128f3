#include "Veltrip/ElidingLabel.h"

#include <QFontMetrics>

namespace veltrip {

ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidingLabel::setFullText(const QString& text) {
    fullText_ = text;
    setToolTip(text);
    showFitting();
}

void ElidingLabel::setElideMode(Qt::TextElideMode mode) {
    elideMode_ = mode;
    showFitting();
}

QSize ElidingLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

QSize ElidingLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(fullText_), QLabel::sizeHint().height()};
}

void ElidingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    showFitting();
}

void ElidingLabel::showFitting() {
    const int available = contentsRect().width();
    setText(fontMetrics().elidedText(fullText_, elideMode_, available));
}

} // namespace veltrip
