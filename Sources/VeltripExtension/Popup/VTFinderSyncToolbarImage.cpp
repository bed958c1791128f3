#include "VeltripExtension/VTFinderSync.h"

#include "VeltripDesktop/SymbolImage.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QPixmap>

namespace veltrip {

// Drawn only where a menu is shown, so it lives with the popup and its toolkit.
QIcon VTFinderSync::toolbarItemImage() {
    QIcon image(SymbolImage::pixmap("tray.full", 18, QGuiApplication::palette().color(QPalette::WindowText)));
    if (image.isNull()) {
        log_.error("VTFinderSync — toolbar glyph missing, falling back to a blank template");
        QPixmap blank(18, 18);
        blank.fill(Qt::transparent);
        image = QIcon(blank);
    }
    image.setIsMask(true);
    return image;
}

} // namespace veltrip
