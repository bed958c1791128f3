#pragma once

#include <QColor>
#include <QPixmap>

#include <string_view>

// The app names its symbols by their design names ("checkmark.circle.fill", "doc.on.doc"); these
// are the desktop's icons that stand in for them.
namespace veltrip::SymbolImage {

// The icon theme's name for a symbol; empty when the app knows no stand-in.
std::string_view themeName(std::string_view symbolName);
// The symbol at `size` pixels square, drawn in `tint` where the icon is a monochrome one; a null
// pixmap when there is no icon for it.
QPixmap pixmap(std::string_view symbolName, int size, const QColor& tint);

} // namespace veltrip::SymbolImage
