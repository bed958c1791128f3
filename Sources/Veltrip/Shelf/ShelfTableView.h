#pragma once

#include "Veltrip/Shelf/ShelfMarqueeBandView.h"
#include "Veltrip/Shelf/ShelfRowDelegate.h"

#include <QPointer>
#include <QTableView>

#include <optional>
#include <vector>

class QMenu;

namespace veltrip {

class ShelfRowsTable;

// The Shelf's rows. Unlike a plain list: holding Ctrl or Alt turns a press-and-drag into a marquee
// selection that scrolls on its own past the edges, and a click into a toggle of one row, while a
// plain drag on a row drags the files out; clicks in an expanded folder's peek strip do nothing;
// Delete and forward Delete remove the selected rows; a row's buttons act on their row.
class ShelfTableView : public QTableView {
    Q_OBJECT

public:
    static constexpr int autoscrollIntervalMs = 50;

    ShelfTableView(ShelfRowsTable& rows, QWidget* parent);
    ~ShelfTableView() override;

    ShelfRowsTable& rows() const { return rows_; }
    int hoveredRow() const { return hoveredRow_; }
    const ShelfRowDelegate& rowDelegate() const { return *delegate_; }
    bool marqueeActive() const { return marqueeActive_; }
    ShelfMarqueeBandView* marqueeBand() const { return marqueeBand_; }
    bool autoscrolling() const { return autoscrolling_; }
    // The menu a right-click at this viewport point shows, after selecting an unselected row alone;
    // none off the rows. The caller deletes it.
    QMenu* menuAt(const QPoint& viewportPoint);
    std::vector<int> selectedRowNumbers() const;
    // What a click on one of a row's buttons does, for the pointer, the keyboard and assistive
    // technology.
    void pressPart(int row, ShelfRowDelegate::Part part);
    // The current row's button the keyboard is on; none while it is on the row itself. Tab goes
    // from a row through its buttons in reading order before it leaves the list; Space or Return
    // presses the button.
    ShelfRowDelegate::Part focusedPart() const { return focusedPart_; }
    // Counts the times the rows were replaced, so that whoever keeps something per row knows when
    // to look again.
    int resets() const { return resets_; }

    void reset() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    bool viewportEvent(QEvent* event) override;
    // Assistive technology is told of the current and the selected row by row number, the way the
    // rows' accessible list counts its items.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    // Content coordinates: the viewport's plus the scrolled offset.
    QPoint toTable(const QPoint& viewportPoint) const;
    bool inPeekStrip(int row, const QPoint& viewportPoint) const;
    void extendMarquee(const QPoint& viewportPoint, bool shift);
    void autoscroll(const QPoint& viewportPoint);
    std::vector<int> rowsIn(int top, int bottom) const;
    void selectRows(const std::vector<int>& rows);
    void setHoveredRow(int row);
    void stopMarquee();
    void scheduleAutoscroll(int generation);
    void focusPart(ShelfRowDelegate::Part part);

    ShelfRowsTable& rows_;
    ShelfRowDelegate* delegate_;
    int hoveredRow_ = -1;
    bool marqueeActive_ = false;
    bool marqueeDragged_ = false;
    QPoint marqueeStart_;
    std::vector<int> marqueePreSweep_;
    QPointer<ShelfMarqueeBandView> marqueeBand_;
    std::optional<QPoint> marqueeLastPoint_;
    bool marqueeLastShift_ = false;
    bool autoscrolling_ = false;
    // Ticks of an earlier gesture find a newer generation and stop.
    int marqueeGeneration_ = 0;
    ShelfRowDelegate::Part pressedPart_ = ShelfRowDelegate::Part::none;
    ShelfRowDelegate::Part focusedPart_ = ShelfRowDelegate::Part::none;
    int pressedPartRow_ = -1;
    int resets_ = 0;
};

} // namespace veltrip
