#pragma once

#include <QIcon>

#include <string>
#include <string_view>
#include <vector>

// Menu items name their images by symbol ("tray.full", "trash"); on the desktop they are drawn from the
// icon theme's freedesktop names, or from images bundled with the program where no theme icon says
// the same thing (and for "trash.slash", which must be red whatever the theme).
namespace veltrip::SymbolIcons {

// The theme names to try, best first; empty for a symbol that only a bundled image draws.
std::vector<std::string> themeNames(std::string_view symbol);
// ":/veltrip/symbols/<symbol>.svg" for a bundled symbol, else empty.
std::string bundledImage(std::string_view symbol);
// A null icon when neither the theme nor the bundle has the symbol.
QIcon icon(std::string_view symbol);

} // namespace veltrip::SymbolIcons
