#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// The status words' colours, which follow the light or dark look: dark text tones on a light
// palette, the bright system tones on a dark one. Resolved against a palette whenever asked, so a
// change of look changes them without rebuilding a view.
namespace veltrip::StatusWordColor {

bool isDark(const QPalette& palette);

QColor orange(const QPalette& palette);
QColor green(const QPalette& palette);
QColor red(const QPalette& palette);

// Label tones for secondary and tertiary text.
QColor secondaryLabel(const QPalette& palette);
QColor tertiaryLabel(const QPalette& palette);

void useForeground(QWidget* widget, const QColor& color);

} // namespace veltrip::StatusWordColor
