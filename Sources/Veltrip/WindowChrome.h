#pragma once

#include <QRectF>
#include <QString>

class QWidget;

// The small building blocks the app's windows share.
namespace veltrip {

// The arithmetic of fitInsideVisibleScreen, in the screen's top-down coordinates.
namespace WindowFit {

// The list's new minimum height when the window is `overflow` taller than the visible screen: the
// overflow, rounded up to whole pixels, comes off the list, never below `floor`. Half a pixel or less
// changes nothing, nor does a list already at or below the floor.
double listMinimum(double overflow, double listMinimum, double floor);
// The frame moved and shortened to lie inside `visible`: at most its height, its bottom raised to the
// visible bottom, its top lowered to the visible top. The left edge and width stay.
QRectF clampedFrame(const QRectF& frame, const QRectF& visible);

} // namespace WindowFit

// Keeps a tall window inside the visible part of its screen by giving up list height (the `list`
// widget's minimum height) down to `floor`, then moving and shortening the window.
void fitInsideVisibleScreen(QWidget* window, QWidget* list, double floor);

// The symbol-and-title header of the tool windows, with a subtitle below; `symbol` is an icon-theme
// name, and a name the theme lacks shows no image.
QWidget* makeWindowHeader(const QString& symbol, const QString& title, const QString& subtitle);

// The solid dark background of the two notice panels.
void useSolidHUDBackground(QWidget* panel);

} // namespace veltrip
