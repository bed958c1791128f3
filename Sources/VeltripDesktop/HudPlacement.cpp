/*
 * Puts a window in a screen's top-right corner: place() measures the area with visibleFrame() and
 * has topRightOrigin() work out the position from the window's size at that moment.
 */
#include "VeltripDesktop/HudPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace veltrip::HudPlacement {

QRect visibleFrame() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().front();
    if (!screen)
        return QRect(0, 0, 1200, 800);
    return screen->availableGeometry();
}

QPoint topRightOrigin(const QRect& frame, const QSize& windowSize) {
    // A window 300 wide in a frame 1920 wide at x 0 goes to x 1598.
    return QPoint(frame.x() + frame.width() - windowSize.width() - margin, frame.y() + margin);
}

void place(QWidget& window) {
    window.move(topRightOrigin(visibleFrame(), window.size()));
}

} // namespace veltrip::HudPlacement
