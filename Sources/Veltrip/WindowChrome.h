#pragma once

#include <QRectF>
#include <QSize>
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

// The window's minimum size: `designMinimum`, widened or heightened to what its layout needs, so no
// button or label is ever squeezed below its own text at any font. A smaller window grows to it.
void useContentMinimumSize(QWidget* window, const QSize& designMinimum);

// The symbol-and-title header of the tool windows, with a subtitle below; `symbol` is a design
// symbol name drawn through SymbolImage in the accent colour, and a name it does not know shows no
// image.
QWidget* makeWindowHeader(const QString& symbol, const QString& title, const QString& subtitle);

// Whether one of the app's own windows is shown. The window the tray icon is drawn in, menus and
// tool tips are the desktop's furniture, not windows the user opened.
bool hasVisibleAppWindows();

// The solid dark background of the two notice panels.
void useSolidHUDBackground(QWidget* panel);

} // namespace veltrip
