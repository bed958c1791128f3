/*
 * Gathers the desktop's screens from Qt with the main one in front, then turns each top-left
 * rectangle into a y-up one measured from that first screen's bottom edge.
 */
#include "VeltripDesktop/DesktopScreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace veltrip::DesktopScreens {

std::vector<FinderHost::Screen> fromTopLeft(const std::vector<TopLeftRects>& rects) {
    std::vector<FinderHost::Screen> screens;
    if (rects.empty())
        return screens;
    const double bottom = rects.front().geometry.maxY();
    // The new y is the gap between the main screen's bottom and the rectangle's lower edge: with
    // bottom 1080, y 30 and height 1000 give 1080 - 1030 = 50.
    const auto flip = [bottom](const Rect& r) { return Rect{r.x, bottom - r.maxY(), r.width, r.height}; };
    for (const auto& r : rects)
        screens.push_back({flip(r.geometry), flip(r.available), r.geometry});
    return screens;
}

std::vector<FinderHost::Screen> current() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return {};
    QList<QScreen*> all = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        all.removeAll(primary);
        all.prepend(primary);
    }
    const auto toRect = [](const QRect& r) {
        return Rect{double(r.x()), double(r.y()), double(r.width()), double(r.height())};
    };
    std::vector<TopLeftRects> rects;
    for (QScreen* screen : all)
        rects.push_back({toRect(screen->geometry()), toRect(screen->availableGeometry())});
    return fromTopLeft(rects);
}

} // namespace veltrip::DesktopScreens
