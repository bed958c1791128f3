/*
 * Paints the rows of the Shelf and tells which clickable part lies under a point. partRect holds
 * the geometry for both painting and hit-testing, so a button moved there moves for both, while
 * hasPart decides which parts a row offers. paint draws the body in the top rowBody pixels and
 * leaves the space below, present when the row is expanded, to paintPeek. Row data is read afresh
 * from rows_ each time; only symbol pixmaps are kept, in symbols_.
 */
#include "Veltrip/Shelf/ShelfRowDelegate.h"

#include "Veltrip/Fonts.h"
#include "Veltrip/QtText.h"
#include "Veltrip/Shelf/ShelfFileIcon.h"
#include "Veltrip/Shelf/ShelfRowsTable.h"
#include "Veltrip/Shelf/ShelfTableView.h"
#include "Veltrip/StatusWordColor.h"

#include "VeltripDesktop/SymbolImage.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace veltrip {

namespace {

// Half of rowBody (44), and to be changed with it. Parts, icon and text centre on this line, not
// on the middle of the rectangle, so they stay put when an expanded row grows taller.
constexpr int middle = 22;
constexpr int buttonSize = 24;
constexpr int buttonGap = 6;

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

void ShelfRowDelegate::drawSymbol(QPainter* painter, const QRect& rect, std::string_view symbol, int size,
                                  const QColor& tint) const {
    // The key joins name, size and tint, as in "xmark@14@#ff000000". The tint includes its alpha,
    // so two colours that differ only in opacity get separate pixmaps.
    const QString key = QString::fromUtf8(symbol.data(), qsizetype(symbol.size())) + QLatin1Char('@') +
                        QString::number(size) + QLatin1Char('@') + tint.name(QColor::HexArgb);
    auto found = symbols_.constFind(key);
    // A null pixmap is stored as well, so a symbol that could not be drawn is not asked for again
    // at each paint.
    if (found == symbols_.constEnd())
        found = symbols_.insert(key, SymbolImage::pixmap(symbol, size, tint));
    if (found->isNull())
        return;
    // QRect::center() rounds down for even sizes, which the 1 makes up for. In a 24 pixel button
    // starting at 0 the centre is 11, so a 16 pixel symbol starts at 11 - 8 + 1 = 4 and leaves 4
    // pixels on both sides.
    const QRect target(rect.center().x() - size / 2 + 1, rect.center().y() - size / 2 + 1, size, size);
    painter->drawPixmap(target, *found);
}

ShelfRowDelegate::ShelfRowDelegate(const ShelfRowsTable& rows, ShelfTableView& view)
    : QStyledItemDelegate(&view), rows_(rows), view_(view) {}

QSize ShelfRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // Only the height matters here; a row without an item falls back to the plain body height.
    const Shelf::Item* item = rows_.itemAt(index.row());
    return {0, item ? int(rows_.rowHeight(*item)) : rowBody};
}

QRect ShelfRowDelegate::partRect(Part part, const QRect& rowRect) {
    const int top = rowRect.top() + middle;
    // QRect::right() is the last pixel inside, hence the 1. In a row 300 wide starting at 0,
    // remove starts at 299 + 1 - 6 - 24 = 270, reveal at 240 and open at 210. The places are
    // fixed, so the buttons line up from row to row even where open is not shown.
    const int removeLeft = rowRect.right() + 1 - 6 - buttonSize;
    switch (part) {
    case Part::chevron:
        return {rowRect.left() + 5, top - 7, 14, 14};
    case Part::remove:
        return {removeLeft, top - buttonSize / 2, buttonSize, buttonSize};
    case Part::reveal:
        return {removeLeft - buttonGap - buttonSize, top - buttonSize / 2, buttonSize, buttonSize};
    case Part::open:
        return {removeLeft - 2 * (buttonGap + buttonSize), top - buttonSize / 2, buttonSize, buttonSize};
    case Part::none:
        break;
    }
    return {};
}

ShelfRowDelegate::Part ShelfRowDelegate::partAt(int row, const QRect& rowRect, const QPoint& point) const {
    // Points in the peek strip belong to no part, however tall the row is.
    if (point.y() >= rowRect.top() + rowBody)
        return Part::none;
    for (Part part : {Part::chevron, Part::open, Part::reveal, Part::remove}) {
        // The first rectangle hit settles the answer. If the row does not show that part, as with
        // open on a plain file, the point counts as the row's body.
        if (partRect(part, rowRect).contains(point))
            return hasPart(row, part) ? part : Part::none;
    }
    return Part::none;
}

bool ShelfRowDelegate::hasPart(int row, Part part) const {
    switch (part) {
    case Part::chevron:
        return rows_.canExpand(row);
    case Part::open:
        return rows_.isFolder(row) && !rows_.isMissing(row);
    // A missing item keeps its reveal button: paint dims it and toolTip says why it cannot be
    // used.
    case Part::reveal:
    case Part::remove:
        return rows_.itemAt(row) != nullptr;
    case Part::none:
        break;
    }
    return false;
}

std::vector<ShelfRowDelegate::Part> ShelfRowDelegate::parts(int row) const {
    std::vector<Part> shown;
    // This order matches the left to right places in partRect, so a walk through the result moves
    // across the row in one direction.
    for (Part part : {Part::chevron, Part::open, Part::reveal, Part::remove})
        if (hasPart(row, part))
            shown.push_back(part);
    return shown;
}

QString ShelfRowDelegate::toolTip(int row, Part part) const {
    const Shelf::Item* item = rows_.itemAt(row);
    if (item == nullptr)
        return {};
    switch (part) {
    // Whatever is not collapsed counts as expanded, loading included, so the tip offers to hide
    // the contents before they have arrived.
    case Part::chevron:
        return rows_.peekState(*item).kind == ShelfRowPeekState::Kind::collapsed
                   ? QStringLiteral("Show folder contents")
                   : QStringLiteral("Hide folder contents");
    case Part::open:
        return qtText("Open folder in " + rows_.model().fileManager().inSentence());
    case Part::reveal:
        if (rows_.isMissing(row))
            return QStringLiteral("Cannot reveal a missing item");
        return rows_.isFolder(row) ? QStringLiteral("Reveal in enclosing folder")
                                   : qtText("Show in " + rows_.model().fileManager().inSentence());
    case Part::remove:
        return QStringLiteral("Remove");
    case Part::none:
        break;
    }
    return rows_.gestureTip();
}

void ShelfRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const int row = index.row();
    const Shelf::Item* item = rows_.itemAt(row);
    if (item == nullptr)
        return;
    const QRect rect = option.rect;
    const QPalette& palette = option.palette;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const bool missing = rows_.isMissing(row);
    const bool folder = rows_.isFolder(row);
    const bool hovered = view_.hoveredRow() == row;
    // The list's own highlight is cleared; the accent is the application's.
    const QColor accent = QApplication::palette().color(QPalette::Highlight);
    const QColor secondary = StatusWordColor::secondaryLabel(palette);
    const QColor tertiary = StatusWordColor::tertiaryLabel(palette);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (row % 2 == 1)
        painter->fillRect(rect, withAlpha(palette.color(QPalette::Text), 0.04)); // a faint stripe
    if (selected) {
        // The selection covers the row itself, never an expanded folder's strip below it.
        const QRectF band = QRectF(rect.left(), rect.top(), rect.width(), std::min(rect.height(), rowBody))
                                .adjusted(4, 2, -4, -2);
        QPainterPath path;
        path.addRoundedRect(band, 6, 6);
        painter->fillPath(path, withAlpha(accent, 0.16));
    }

    const auto peek = rows_.peekState(*item);
    if (rows_.canExpand(row)) {
        const bool open = peek.kind != ShelfRowPeekState::Kind::collapsed;
        drawSymbol(painter, partRect(Part::chevron, rect), open ? "chevron.down" : "chevron.right", 12,
                   secondary);
    }

    // The 25 pixels on the left are kept free even without a chevron, so the icons of files and
    // folders share one column.
    const QRect iconRect(rect.left() + 25, rect.top() + middle - 14, 28, 28);
    painter->setOpacity(missing ? 0.42 : 1.0);
    painter->drawPixmap(iconRect, ShelfFileIcon::pixmap(item->path, folder, iconRect.width()));
    painter->setOpacity(1.0);

    const bool showsOpen = folder && !missing;
    const QRect openRect = partRect(Part::open, rect);
    // Text stops short of the place of the open button even when the row has none, so the texts of
    // ordinary rows end at the same x.
    int textRight = openRect.left() - 8;
    const QFont missingFont = Fonts::pixelSized(option.font, 10, QFont::DemiBold);
    if (missing) {
        // The word takes its room from the text. In a row 300 wide, open starts at 210; a word 40
        // wide starts at 210 - 8 - 40 = 162, and the text must end at 154.
        const int width = QFontMetrics(missingFont).horizontalAdvance(QStringLiteral("Missing"));
        const QRect missingRect(openRect.left() - 8 - width, rect.top(), width, rowBody);
        painter->setFont(missingFont);
        painter->setPen(StatusWordColor::orange(palette));
        painter->drawText(missingRect, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Missing"));
        textRight = missingRect.left() - 8;
    }

    const int textLeft = iconRect.right() + 1 + 10;
    // In a very narrow row the right edge can fall left of the text's start; the width is then 0
    // instead of negative.
    const int textWidth = std::max(0, textRight - textLeft);
    QFont nameFont = Fonts::pixelSized(option.font, 13, QFont::Medium);
    nameFont.setStrikeOut(missing);
    const QFont pathFont = Fonts::pixelSized(option.font, 11);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics pathMetrics(pathFont);
    // Name, a gap of 2 and path are centred as one block, so the pair stays balanced around the
    // middle line whatever the font heights are.
    const int textHeight = nameMetrics.height() + 2 + pathMetrics.height();
    const int textTop = rect.top() + middle - textHeight / 2;
    painter->setFont(nameFont);
    painter->setPen(missing ? palette.color(QPalette::Disabled, QPalette::Text)
                            : palette.color(QPalette::Text));
    painter->drawText(QRect(textLeft, textTop, textWidth, nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(rows_.displayName(row), Qt::ElideRight, textWidth));
    painter->setFont(pathFont);
    painter->setPen(missing ? tertiary : secondary);
    // The path loses its middle when too long, which keeps both its beginning and the file name at
    // its end readable; the name above loses its end.
    painter->drawText(QRect(textLeft, textTop + nameMetrics.height() + 2, textWidth, pathMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      pathMetrics.elidedText(QString::fromStdString(item->path), Qt::ElideMiddle, textWidth));

    const double strength = hovered || selected ? 1.0 : 0.5;
    if (showsOpen) {
        painter->setOpacity(strength);
        drawSymbol(painter, openRect, "arrow.up.forward.square", 16, accent);
    }
    // Only reveal is dimmed further for a missing item, to 0.4 when hovered or selected and 0.2
    // otherwise. Remove keeps the usual strength because it still works on such a row.
    painter->setOpacity(missing ? strength * 0.4 : strength);
    drawSymbol(painter, partRect(Part::reveal, rect), "dot.viewfinder", 16, palette.color(QPalette::Text));
    painter->setOpacity(strength);
    drawSymbol(painter, partRect(Part::remove, rect), "xmark", 14, palette.color(QPalette::Text));
    painter->setOpacity(1.0);

    const Part focused = view_.focusedPart();
    // The focused part is one value for the whole view, so the ring must also be tied to the
    // current row; otherwise each row would draw it.
    if (focused != Part::none && view_.hasFocus() && view_.currentIndex().row() == row) {
        painter->setPen(QPen(accent, 2));
        painter->setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so pulling the outline in by 1 keeps the ring
        // inside the part.
        painter->drawRoundedRect(QRectF(partRect(focused, rect)).adjusted(1, 1, -1, -1), 5, 5);
    }

    if (peek.kind != ShelfRowPeekState::Kind::collapsed)
        paintPeek(painter, rect, row, palette);
    painter->restore();
}

void ShelfRowDelegate::paintPeek(QPainter* painter, const QRect& rowRect, int row,
                                 const QPalette& palette) const {
    // The item is used without a null check: paint has already returned for a row that has none.
    const Shelf::Item* item = rows_.itemAt(row);
    const auto peek = rows_.peekState(*item);
    const QRect strip(rowRect.left(), rowRect.top() + rowBody, rowRect.width(), rowRect.height() - rowBody);
    painter->save();
    // The clip keeps the list inside this row's strip, so lines that do not fit cannot spill onto
    // the next row.
    painter->setClipRect(strip);
    painter->fillRect(QRect(strip.left() + 8, strip.top(), strip.width() - 16, 1),
                      palette.color(QPalette::Mid));
    const QFont font = Fonts::pixelSized(painter->font(), 11);
    const QFontMetrics metrics(font);
    painter->setFont(font);
    const int left = strip.left() + 30;
    const int width = strip.width() - 30 - 8;
    int top = strip.top() + int(FolderPeek::peekVerticalInset);
    const int line = int(FolderPeek::peekLineHeight);
    // Each call writes one line at top and moves top down. Since top is shared with the loop over
    // the children, the closing count lands right below the last child.
    const auto status = [&](const QString& text) {
        painter->setPen(StatusWordColor::tertiaryLabel(palette));
        painter->drawText(QRect(left, top, width, line), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(text, Qt::ElideRight, width));
        top += line;
    };
    // The order of these tests matters: an unreadable folder that also has no children must be
    // reported as unreadable, not as empty.
    if (peek.kind == ShelfRowPeekState::Kind::loading) {
        status(QStringLiteral("Loading…"));
    } else if (peek.result.unreadable) {
        status(QStringLiteral("Can't read this folder"));
    } else if (peek.result.children.empty()) {
        status(QStringLiteral("Empty folder"));
    } else {
        for (const auto& child : peek.result.children) {
            painter->drawPixmap(QRect(left, top + (line - 16) / 2, 16, 16),
                                ShelfFileIcon::pixmap(child.path, child.isDirectory, 16));
            painter->setPen(StatusWordColor::secondaryLabel(palette));
            // The icon's 16 pixels and a gap of 6 make up the 22 taken off the name's width, so
            // its right edge matches that of the status lines.
            const int nameLeft = left + 16 + 6;
            painter->drawText(
                QRect(nameLeft, top, width - 22, line), Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(QString::fromStdString(child.name), Qt::ElideRight, width - 22));
            top += line;
        }
        if (peek.result.overflowCount >= 1)
            status(QStringLiteral("…and %1 more").arg(peek.result.overflowCount));
    }
    painter->restore();
}

} // namespace veltrip
