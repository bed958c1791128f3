#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

#include <string_view>
#include <vector>

// The app names its symbols by their design names ("checkmark.circle.fill", "doc.on.doc"); these
// are the desktop's icons that stand in for them.
namespace veltrip::SymbolImage {

// Where a symbol's image comes from: the icon theme, an image bundled with the programs, the style's
// standard icons when neither is there, or nowhere for a name the app does not know.
enum class Source { theme, bundled, style, none };

// Every symbol name the app knows a stand-in for.
std::vector<std::string_view> knownSymbols();
Source source(std::string_view symbolName);
// The icon theme's name for a symbol; empty when the app knows no stand-in.
std::string_view themeName(std::string_view symbolName);
// ":/veltrip/symbols/<symbol>.svg" for a symbol drawn from an image bundled with the programs, where
// no theme icon says the same thing; empty otherwise.
QString bundledImage(std::string_view symbolName);
// The symbol at `size` pixels square, drawn in `tint` where the icon is a monochrome one (the
// theme's symbolic icon, else the bundled image, else the style's standard icon); a null pixmap
// when there is no icon for it.
QPixmap pixmap(std::string_view symbolName, int size, const QColor& tint);

} // namespace veltrip::SymbolImage
