#pragma once

#include <QWidget>

namespace veltrip {

// The rectangle of a marquee selection over the Shelf's rows: accent at 0.15 inside, a one-point
// accent outline at 0.8. Clicks go through it.
class ShelfMarqueeBandView : public QWidget {
public:
    explicit ShelfMarqueeBandView(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace veltrip
