#pragma once

#include <QWidget>

namespace veltrip {

// A rounded card around a group of controls. Its colours are read from the palette on every paint,
// so it follows a change between light and dark without being rebuilt.
class FlagshipCardView : public QWidget {
    Q_OBJECT

public:
    // With `stretchContent` the content fills the card's width; otherwise it keeps its own width at
    // the leading edge.
    FlagshipCardView(QWidget* content, int inset, bool stretchContent, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace veltrip
