/*
 * Handles the pointer, keyboard and accessibility side of the Shelf's rows, turning raw events
 * into selection changes, button presses, menus and drags. A left press is sorted first: on a row
 * button it is held until release, with Ctrl or Alt it starts a marquee, in a peek strip it is
 * dropped, and otherwise QTableView handles it. Move and release then follow the state that press
 * left behind, so the three handlers must be changed together. The marquee keeps its start in
 * content coordinates and re-evaluates the band on pointer moves and on a repeating timer tick.
 * Actions on items go through the rows table and its model, not through this view.
 */
#include "Veltrip/Shelf/ShelfTableView.h"

#include "Veltrip/Shelf/ShelfMarqueeBandView.h"
#include "Veltrip/Shelf/ShelfRowDelegate.h"
#include "Veltrip/Shelf/ShelfRowsTable.h"

#include "VeltripCore/Channel/VTLog.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelection>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include <fmt/format.h>

namespace veltrip {

namespace {

// Ctrl and Alt are equal here: either one turns a press into a marquee or a row toggle.
bool selecting(Qt::KeyboardModifiers modifiers) {
    return (modifiers & (Qt::ControlModifier | Qt::AltModifier)) != 0;
}

// The modifier flags as the Shelf's log lines number them: Shift 1<<17, Meta 1<<18, Alt 1<<19,
// Ctrl 1<<20.
unsigned flagNumber(Qt::KeyboardModifiers modifiers) {
    // The bits add up: Ctrl with Shift gives 1048576 + 131072 = 1179648.
    unsigned flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= 1u << 17;
    if (modifiers & Qt::MetaModifier)
        flags |= 1u << 18;
    if (modifiers & Qt::AltModifier)
        flags |= 1u << 19;
    if (modifiers & Qt::ControlModifier)
        flags |= 1u << 20;
    return flags;
}

} // namespace

ShelfTableView::ShelfTableView(ShelfRowsTable& rows, QWidget* parent)
    : QTableView(parent), rows_(rows), delegate_(new ShelfRowDelegate(rows, *this)) {
    setObjectName(QStringLiteral("shelfRows"));
    setItemDelegate(delegate_);
    // Tab goes through the current row's buttons and on to the card's next control, not row by row.
    setTabKeyNavigation(false);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    // Lets the rows table give a row the height it asks for, without the style's minimum raising
    // it.
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(ShelfRowDelegate::rowBody);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes one scroll bar step one pixel. `autoscroll` adds pixel distances to the bar's value,
    // which would count whole rows in the per-item mode.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With dragging enabled the base class calls `startDrag` once a plain press has moved far
    // enough; the override there replaces Qt's own drag.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setAcceptDrops(false);
    // Without tracking, moves with no button held would not arrive and the hovered row could not
    // follow the pointer.
    setMouseTracking(true);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The card's own background shows through, as does its drop highlight.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The rows draw their own selection over the top of the row only; the list draws none.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    clear.setColor(QPalette::Highlight, Qt::transparent);
    clear.setColor(QPalette::HighlightedText, clear.color(QPalette::Text));
    setPalette(clear);
}

ShelfTableView::~ShelfTableView() = default;

// With the list scrolled down by 300, a viewport point at y 10 becomes content y 310. Content
// points stay on the same row while the list scrolls.
QPoint ShelfTableView::toTable(const QPoint& viewportPoint) const {
    return viewportPoint + QPoint(horizontalOffset(), verticalOffset());
}

// The strip is what lies under the first `rowBody` pixels of an expanded row. A row of -1, meaning
// no row at that point, is never in a strip.
bool ShelfTableView::inPeekStrip(int row, const QPoint& viewportPoint) const {
    return row >= 0 && rows_.isRowExpanded(row) &&
           viewportPoint.y() > rowViewportPosition(row) + ShelfRowDelegate::rowBody;
}

std::vector<int> ShelfTableView::selectedRowNumbers() const {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    // Selection ranges come in no promised order. Callers such as the toggle in
    // `mouseReleaseEvent` search and insert on the assumption of ascending, unique rows.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Replaces the whole selection; an empty list clears it. Rows must be ascending, because
// neighbours are merged into ranges: {2, 3, 4, 7} becomes 2 to 4 and 7 to 7, so a long sweep is
// handed over as one range.
void ShelfTableView::selectRows(const std::vector<int>& rows) {
    QItemSelection selection;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t end = i;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1)
            ++end;
        selection.select(model()->index(rows[i], 0), model()->index(rows[end], 0));
        i = end + 1;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ShelfTableView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point.y());
    if (event->button() == Qt::LeftButton && row >= 0) {
        const QRect rowRect = visualRect(model()->index(row, 0));
        const auto part = delegate_->partAt(row, rowRect, point);
        // Reveal on a missing row does not count as a button, so the press falls through and acts
        // on the row like any other.
        if (part != ShelfRowDelegate::Part::none &&
            !(part == ShelfRowDelegate::Part::reveal && rows_.isMissing(row))) {
            // Only remembered here: the action waits for a release on the same button. Returning
            // before the base class keeps the press from changing the selection or starting a
            // drag.
            pressedPart_ = part;
            pressedPartRow_ = row;
            return;
        }
    }
    pressedPart_ = ShelfRowDelegate::Part::none;
    if (event->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(event);
        return;
    }
    // Takes a modifier as held if either the event or the system's present keyboard state reports
    // it.
    const Qt::KeyboardModifiers flags = event->modifiers() | QGuiApplication::queryKeyboardModifiers();
    const bool marquee = selecting(flags);
    // Only a plain press is inert in the strip; a marquee may begin there.
    if (!marquee && inPeekStrip(row, point)) {
        VTLog::write(fmt::format("shelf peek: inert click in peek strip row={}", row));
        return;
    }
    VTLog::write(fmt::format("shelf marquee: mouseDown marquee={} flags={}", marquee, flagNumber(flags)));
    if (!marquee) {
        marqueeActive_ = false;
        QTableView::mousePressEvent(event);
        return;
    }
    marqueeActive_ = true;
    marqueeDragged_ = false;
    // Kept in content coordinates so that the anchor stays on its row when the list scrolls under
    // the pointer.
    marqueeStart_ = toTable(point);
    // Taken before the band changes anything: Shift adds to these rows, and a sweep that catches
    // nothing brings them back.
    marqueePreSweep_ = selectedRowNumbers();
}

void ShelfTableView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->buttons() == Qt::NoButton)
        setHoveredRow(rowAt(point.y()));
    // A held button swallows the moves, so sliding off it neither selects rows nor drags files.
    if (pressedPart_ != ShelfRowDelegate::Part::none)
        return;
    if (!marqueeActive_) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    // The first move decides between sweep and click. From here on the release ends a sweep
    // instead of toggling a row.
    if (!marqueeDragged_) {
        marqueeDragged_ = true;
        marqueeBand_ = new ShelfMarqueeBandView(viewport());
        marqueeBand_->show();
        marqueeBand_->raise();
    }
    marqueeLastPoint_ = point;
    marqueeLastShift_ = (event->modifiers() & Qt::ShiftModifier) != 0;
    extendMarquee(point, marqueeLastShift_);
    if (!autoscrolling_) {
        autoscrolling_ = true;
        // The raised generation makes ticks left from an earlier gesture stop. `autoscrolling_`
        // keeps later moves from starting a second chain of ticks.
        scheduleAutoscroll(++marqueeGeneration_);
    }
}

void ShelfTableView::scheduleAutoscroll(int generation) {
    // Keeps the sweep growing while the pointer rests beyond the visible rows.
    rows_.scheduler().after(std::chrono::milliseconds(autoscrollIntervalMs),
                            [weak = QPointer<ShelfTableView>(this), generation] {
                                // The list may be gone, the gesture over or a new one begun by the
                                // time the tick runs; each of these ends the chain, as nothing is
                                // scheduled again.
                                if (!weak || weak->marqueeGeneration_ != generation || !weak->marqueeActive_)
                                    return;
                                if (weak->marqueeLastPoint_)
                                    weak->extendMarquee(*weak->marqueeLastPoint_, weak->marqueeLastShift_);
                                // Each tick books the next, so the chain runs until `stopMarquee`
                                // changes the generation, also while the pointer is inside the
                                // viewport and nothing scrolls.
                                weak->scheduleAutoscroll(generation);
                            });
}

// Speed grows with the distance past the edge, up to one row body per call. The scroll bar clamps
// the value, so no check for either end of the list is needed.
void ShelfTableView::autoscroll(const QPoint& viewportPoint) {
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    if (viewportPoint.y() < 0)
        bar->setValue(bar->value() - std::min(ShelfRowDelegate::rowBody, -viewportPoint.y()));
    else if (viewportPoint.y() > height)
        bar->setValue(bar->value() + std::min(ShelfRowDelegate::rowBody, viewportPoint.y() - height));
}

// Takes content coordinates with `bottom` exclusive. At scroll offset 100, a span of 130 to 180
// asks `rowAt` for viewport y 30 and 79. Ends beyond the content are clamped to the first or last
// row, since `rowAt` finds no row there.
std::vector<int> ShelfTableView::rowsIn(int top, int bottom) const {
    std::vector<int> rows;
    const int count = model()->rowCount();
    const int length = verticalHeader()->length();
    if (bottom - top < 1 || count == 0 || top >= length || bottom <= 0)
        return rows;
    const int offset = verticalOffset();
    const int first = top <= 0 ? 0 : rowAt(top - offset);
    const int last = bottom >= length ? count - 1 : rowAt(bottom - 1 - offset);
    if (first < 0 || last < first)
        return rows;
    for (int row = first; row <= last; ++row)
        rows.push_back(row);
    return rows;
}

void ShelfTableView::extendMarquee(const QPoint& viewportPoint, bool shift) {
    // Must come first: scrolling changes the offsets that the pointer's content position and the
    // band's geometry are computed from.
    autoscroll(viewportPoint);
    const QPoint point = toTable(viewportPoint);
    const QRect band(QPoint(std::min(point.x(), marqueeStart_.x()), std::min(point.y(), marqueeStart_.y())),
                     QSize(std::abs(point.x() - marqueeStart_.x()), std::abs(point.y() - marqueeStart_.y())));
    if (marqueeBand_) {
        marqueeBand_->setGeometry(band.translated(-horizontalOffset(), -verticalOffset()));
        marqueeBand_->update();
    }
    auto rows = rowsIn(band.top(), band.bottom());
    // Joined with the rows from before the sweep, not with the current selection, so rows the band
    // has left are released again. The result is sorted for `selectRows`.
    if (shift) {
        rows.insert(rows.end(), marqueePreSweep_.begin(), marqueePreSweep_.end());
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    }
    selectRows(rows);
}

void ShelfTableView::stopMarquee() {
    marqueeActive_ = false;
    autoscrolling_ = false;
    // Turns any tick still waiting into a stale one.
    ++marqueeGeneration_;
    marqueeLastPoint_.reset();
    // The QPointer clears itself on deletion, and deleting null does nothing, so a gesture that
    // never drew a band passes through as well.
    delete marqueeBand_.data();
}

void ShelfTableView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (pressedPart_ != ShelfRowDelegate::Part::none) {
        const auto part = pressedPart_;
        const int row = pressedPartRow_;
        pressedPart_ = ShelfRowDelegate::Part::none;
        // Fires only if the pointer is still on the row and button it was pressed on, so sliding
        // away before release cancels.
        if (rowAt(point.y()) == row &&
            delegate_->partAt(row, visualRect(model()->index(row, 0)), point) == part)
            pressPart(row, part);
        return;
    }
    if (!marqueeActive_) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    const bool dragged = marqueeDragged_;
    stopMarquee();
    if (dragged) {
        // A sweep over empty space does not lose the earlier selection.
        if (selectedRowNumbers().empty() && !marqueePreSweep_.empty())
            selectRows(marqueePreSweep_);
        return;
    }
    // A Ctrl or Alt click without movement toggles one row. With {2, 5} selected, a click on 3
    // gives {2, 3, 5} and a click on 5 gives {2}.
    const int row = rowAt(point.y());
    if (row < 0 || inPeekStrip(row, point))
        return;
    auto rows = selectedRowNumbers();
    if (auto found = std::find(rows.begin(), rows.end(), row); found != rows.end())
        rows.erase(found);
    else
        rows.insert(std::upper_bound(rows.begin(), rows.end(), row), row);
    selectRows(rows);
}

void ShelfTableView::pressPart(int row, ShelfRowDelegate::Part part) {
    const Shelf::Item* item = rows_.itemAt(row);
    if (item == nullptr)
        return;
    // The row may go while its action runs.
    const Shelf::Item target = *item;
    switch (part) {
    case ShelfRowDelegate::Part::chevron:
        rows_.toggleExpanded(target.id);
        break;
    case ShelfRowDelegate::Part::open:
        rows_.model().openInFinder(target);
        break;
    case ShelfRowDelegate::Part::reveal:
        rows_.model().reveal(target);
        break;
    case ShelfRowDelegate::Part::remove:
        rows_.model().remove(target);
        break;
    case ShelfRowDelegate::Part::none:
        break;
    }
}

void ShelfTableView::reset() {
    // Counted before the base class runs, so code reached from its reset already sees the new
    // number.
    ++resets_;
    QTableView::reset();
}

bool ShelfTableView::focusNextPrevChild(bool next) {
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid())
        return QTableView::focusNextPrevChild(next);
    const auto parts = delegate_->parts(current.row());
    // Not found means that the keyboard is on the row itself, or on a button the row no longer
    // has. Forward then starts at the first button, and backward leaves the list.
    auto at = std::find(parts.begin(), parts.end(), focusedPart_);
    if (next) {
        const auto following = at == parts.end() ? parts.begin() : std::next(at);
        if (following == parts.end()) {
            focusPart(ShelfRowDelegate::Part::none);
            return QTableView::focusNextPrevChild(true);
        }
        focusPart(*following);
        return true;
    }
    if (at == parts.end())
        return QTableView::focusNextPrevChild(false);
    // Going back from the first button returns to the row; only the next backward step leaves the
    // list.
    focusPart(at == parts.begin() ? ShelfRowDelegate::Part::none : *std::prev(at));
    return true;
}

void ShelfTableView::focusPart(ShelfRowDelegate::Part part) {
    if (part == focusedPart_)
        return;
    focusedPart_ = part;
    viewport()->update();
    const QModelIndex current = currentIndex();
    if (part != ShelfRowDelegate::Part::none && current.isValid()) {
        // Said as the pointer's tip says it.
        QToolTip::showText(
            viewport()->mapToGlobal(ShelfRowDelegate::partRect(part, visualRect(current)).bottomLeft()),
            delegate_->toolTip(current.row(), part), viewport());
    } else {
        QToolTip::hideText();
    }
}

void ShelfTableView::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    // A Tab that left the list left its buttons too; a menu or window taking the keyboard did not.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        focusPart(ShelfRowDelegate::Part::none);
}

void ShelfTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The focused button belongs to the current row, so it must not carry over to another one.
    focusPart(ShelfRowDelegate::Part::none);
    // The table's own notice numbers cells as a grid with headers; the rows' list has no such grid.
    QAbstractItemView::currentChanged(current, previous);
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
}

void ShelfTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!QAccessible::isActive())
        return;
    const auto rowsIn = [](const QItemSelection& rows) {
        int count = 0;
        for (const QItemSelectionRange& range : rows)
            count += range.bottom() - range.top() + 1;
        return count;
    };
    const int added = rowsIn(selected);
    // Moving the selection from one row to another counts one added and one removed, so it is told
    // as a change within the list. Naming is left for a total of exactly one.
    const int removed = rowsIn(deselected);
    // One row in or out is named; a sweep over many is one notice that the list's selection changed.
    if (added + removed == 1) {
        QAccessibleEvent event(this, added == 1 ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
        event.setChild(added == 1 ? selected.first().top() : deselected.first().top());
        QAccessible::updateAccessibility(&event);
    } else if (added + removed > 1) {
        QAccessibleEvent event(this, QAccessible::SelectionWithin);
        QAccessible::updateAccessibility(&event);
    }
}

void ShelfTableView::keyPressEvent(QKeyEvent* event) {
    const bool press =
        event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Checked before the base class, which would otherwise use Space and Return for the row
    // itself.
    if (press && focusedPart_ != ShelfRowDelegate::Part::none && currentIndex().isValid()) {
        pressPart(currentIndex().row(), focusedPart_);
        return;
    }
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        rows_.removeSelected();
        return;
    }
    QTableView::keyPressEvent(event);
}

QMenu* ShelfTableView::menuAt(const QPoint& viewportPoint) {
    const int row = rowAt(viewportPoint.y());
    if (row < 0)
        return nullptr;
    // A right-click inside a selection of several rows keeps it, so the menu can act on all of
    // them.
    if (!selectionModel()->isRowSelected(row, QModelIndex()))
        selectRows({row});
    return rows_.contextMenu(row, this);
}

void ShelfTableView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = menuAt(event->pos());
    if (menu == nullptr)
        return;
    menu->exec(event->globalPos());
    // `menuAt` hands over ownership. Deletion waits for the event loop, as a chosen action may
    // still be finishing.
    menu->deleteLater();
}

void ShelfTableView::startDrag(Qt::DropActions) {
    // Drags the whole selection and ignores the offered actions; which rows may go is settled by
    // the rows table.
    rows_.dragRows(selectedRowNumbers());
}

void ShelfTableView::setHoveredRow(int row) {
    if (row == hoveredRow_)
        return;
    hoveredRow_ = row;
    viewport()->update();
}

bool ShelfTableView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = rowAt(help->pos().y());
        if (row < 0) {
            QToolTip::hideText();
            return true;
        }
        const auto part = delegate_->partAt(row, visualRect(model()->index(row, 0)), help->pos());
        QToolTip::showText(help->globalPos(), delegate_->toolTip(row, part), viewport());
        // Handled in full here, so the base class does not look for a tooltip in the model.
        return true;
    }
    case QEvent::Leave:
        setHoveredRow(-1);
        break;
    default:
        break;
    }
    return QTableView::viewportEvent(event);
}

} // namespace veltrip
