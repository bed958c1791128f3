/*
 * Picks text colours from a palette: status colours choose a light or dark value through isDark,
 * while label tones fade the palette's own window text colour. Nothing is stored between calls.
 */
#include "Veltrip/StatusWordColor.h"

#include <QWidget>

namespace veltrip::StatusWordColor {

namespace {

QColor word(const QPalette& palette, QColor light, QColor dark) {
    return isDark(palette) ? dark : light;
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

bool isDark(const QPalette& palette) {
    // Lightness runs from 0 to 255, so a window colour of 127 counts as dark and 128 as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor orange(const QPalette& palette) {
    return word(palette, QColor(168, 84, 0), QColor(255, 159, 10));
}

QColor green(const QPalette& palette) {
    return word(palette, QColor(28, 125, 52), QColor(48, 209, 88));
}

QColor red(const QPalette& palette) {
    return word(palette, QColor(215, 0, 21), QColor(255, 69, 58));
}

QColor secondaryLabel(const QPalette& palette) {
    return withAlpha(palette.color(QPalette::WindowText), 0.5);
}

QColor tertiaryLabel(const QPalette& palette) {
    return withAlpha(palette.color(QPalette::WindowText), 0.26);
}

void useForeground(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    // Labels draw with WindowText and text entry widgets with Text, so both roles are set.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace veltrip::StatusWordColor
