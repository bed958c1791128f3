#include "Veltrip/ElidingLabel.h"
#include "VeltripDesktop/PlainToolTip.h"

#include <QFontMetrics>

namespace veltrip {

ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidingLabel::setFullText(const QString& text) {
    fullText_ = text;
    setToolTip(PlainToolTip::text(text));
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
    // Qt elides by the text's fractional advance but draws, and measures, whole pixels rounded up, so a
    // text elided to the exact width can still come out a pixel wider and lose its last pixel. Elide
    // to a narrower width until the drawn text fits.
    const int available = contentsRect().width();
    const QFontMetrics metrics = fontMetrics();
    QString shown = metrics.elidedText(fullText_, elideMode_, available);
    for (int width = available - 1; width > 0 && metrics.horizontalAdvance(shown) > available; --width)
        shown = metrics.elidedText(fullText_, elideMode_, width);
    setText(shown);
}

} // namespace veltrip
