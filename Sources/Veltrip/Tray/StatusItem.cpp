/*
 * Wraps the system tray icon and routes clicks on it. Activations from the tray and calls to
 * performClick end in the same choice: an attached menu goes to the presenter at a point near the
 * icon, otherwise the action runs. The icon comes from the theme, with a hand-drawn one as
 * fallback.
 */
#include "Veltrip/Tray/StatusItem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace veltrip {

namespace {

// A full in-tray drawn in the palette's text colour, for icon themes without an inbox symbol.
QIcon drawnTrayIcon(const QColor& ink) {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The shape is laid out on a 16 by 16 grid and scaled to each size: at 32 the unit is 2,
        // so the corner (4, 3) lands on (8, 6) and the pen is 2.8 wide.
        const qreal unit = size / 16.0;
        QPen pen(ink, 1.4 * unit);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        const QPolygonF tray({QPointF(1.5, 9), QPointF(4, 3), QPointF(12, 3), QPointF(14.5, 9),
                              QPointF(14.5, 13.5), QPointF(1.5, 13.5)});
        QPolygonF scaled;
        for (const QPointF& point : tray)
            scaled << point * unit;
        painter.drawPolygon(scaled);
        painter.drawPolyline(
            QPolygonF({QPointF(1.5, 9) * unit, QPointF(5.5, 9) * unit, QPointF(6.5, 10.5) * unit,
                       QPointF(9.5, 10.5) * unit, QPointF(10.5, 9) * unit, QPointF(14.5, 9) * unit}));
        painter.drawLine(QPointF(5, 5.2) * unit, QPointF(11, 5.2) * unit);
        painter.drawLine(QPointF(4.4, 7) * unit, QPointF(11.6, 7) * unit);
        // Painting has to be finished before the icon takes the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

StatusItem::StatusItem(QObject* parent) : QObject(parent) {
    trayIcon_.setIcon(QIcon::fromTheme(
        "mail-folder-inbox", drawnTrayIcon(QGuiApplication::palette().color(QPalette::WindowText))));
    trayIcon_.setToolTip("Veltrip");
    presenter_ = [](QMenu* menu, QPoint point) { menu->popup(point); };
    connect(&trayIcon_, &QSystemTrayIcon::activated, this, &StatusItem::onActivated);
}

StatusItem::~StatusItem() {
    // The menu belongs to someone else, so the tray icon lets go of it before it is destroyed.
    trayIcon_.setContextMenu(nullptr);
}

void StatusItem::setMenu(QMenu* menu) {
    // Kept as a plain pointer: the owner must keep the menu alive until another one, or none, is
    // set.
    menu_ = menu;
    trayIcon_.setContextMenu(menu);
}

void StatusItem::setAction(std::function<void()> action) {
    action_ = std::move(action);
}

void StatusItem::setMenuPresenter(MenuPresenter presenter) {
    presenter_ = std::move(presenter);
}

void StatusItem::performClick() {
    // The menu wins when both are set; with neither, the click does nothing.
    if (menu_ != nullptr)
        presenter_(menu_, menuPoint());
    else if (action_)
        action_();
}

void StatusItem::onActivated(QSystemTrayIcon::ActivationReason reason) {
    // The tray opens an attached menu on its own for the context click; a plain click opens it too,
    // as the icon has nothing else to do.
    if (reason == QSystemTrayIcon::Context && menu_ != nullptr)
        return;
    // A context click gets this far only without a menu, and then runs the action. Other reasons,
    // such as a double or middle click, are ignored.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
        performClick();
}

QPoint StatusItem::menuPoint() const {
    const QRect geometry = trayIcon_.geometry();
    // Not every tray reports where the icon is; the menu then opens at the mouse pointer, which is
    // normally still on the icon after a click.
    if (geometry.isValid() && !geometry.isEmpty())
        return geometry.bottomLeft();
    return QCursor::pos();
}

} // namespace veltrip
