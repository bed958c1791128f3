#pragma once

#include <QLabel>

namespace veltrip {

// A one-line label that shows as much of its text as its width allows, cut at the tail with "…",
// instead of stopping in the middle of a word. It takes the width its layout gives it and asks for
// none of its own.
class ElidingLabel : public QLabel {
public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    // Where the text is cut: at the tail unless set otherwise (paths read better cut in the middle).
    void setElideMode(Qt::TextElideMode mode);
    const QString& fullText() const { return fullText_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showFitting();

    QString fullText_;
    Qt::TextElideMode elideMode_ = Qt::ElideRight;
};

} // namespace veltrip
