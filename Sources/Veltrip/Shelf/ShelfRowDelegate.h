#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <string_view>
#include <vector>

namespace veltrip {

class ShelfRowsTable;
class ShelfTableView;

// Draws one Shelf row: zebra background, the selection over the row's top 44 points only, the
// chevron of a folder, the icon, name and path, the "Missing" word, the open, reveal and remove
// buttons (half strength until the row is hovered or selected) and an expanded folder's peek strip.
// Nothing is kept per row: every paint reads the rows table.
class ShelfRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The clickable parts of a row.
    enum class Part { none, chevron, open, reveal, remove };
    // A row's height without an expanded folder's peek.
    static constexpr int rowBody = 44;

    ShelfRowDelegate(const ShelfRowsTable& rows, ShelfTableView& view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The part of the row `row` (drawn in `rowRect`) under `point`; only parts the row shows count.
    Part partAt(int row, const QRect& rowRect, const QPoint& point) const;
    static QRect partRect(Part part, const QRect& rowRect);
    // The buttons the row shows, in reading order.
    std::vector<Part> parts(int row) const;
    // The tooltip of a part of the row; the row's gesture tip for its body.
    QString toolTip(int row, Part part) const;

private:
    bool hasPart(int row, Part part) const;
    void paintPeek(QPainter* painter, const QRect& rowRect, int row, const QPalette& palette) const;
    void drawSymbol(QPainter* painter, const QRect& rect, std::string_view symbol, int size,
                    const QColor& tint) const;

    const ShelfRowsTable& rows_;
    const ShelfTableView& view_;
    // Symbols drawn once per name, size and tint: a row is painted on every hover and scroll.
    mutable QHash<QString, QPixmap> symbols_;
};

} // namespace veltrip
