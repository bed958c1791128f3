/*
 * Finds an image for a symbol name, first in the desktop's icon theme and then among the images
 * bundled as Qt resources. A fixed table maps symbols to theme names, and icon tries those in
 * order before it asks for the bundled file. A symbol missing from the table is no error: it
 * simply goes straight to the bundle.
 */
#include "VeltripExtension/SymbolIcons.h"

#include <QFile>

#include <map>

namespace veltrip::SymbolIcons {

namespace {

// Built on the first call and kept for the rest of the run. The keys are views, which is sound
// because they refer to string literals; a key made from a temporary string would dangle.
const std::map<std::string_view, std::vector<std::string>>& themeTable() {
    static const std::map<std::string_view, std::vector<std::string>> table = {
        {"archivebox", {"package-x-generic", "archive-manager"}},
        {"arrow.left.arrow.right", {"view-split-left-right", "object-flip-horizontal"}},
        {"arrow.right.doc.on.clipboard", {"edit-paste", "go-jump"}},
        {"arrow.triangle.2.circlepath", {"view-refresh"}},
        {"arrow.up.forward.app", {"document-open", "system-run"}},
        {"arrow.uturn.forward", {"edit-redo"}},
        {"character.cursor.ibeam", {"edit-rename", "insert-text"}},
        {"chevron.left.forwardslash.chevron.right", {"text-x-script", "accessories-text-editor"}},
        {"clock", {"document-open-recent"}},
        {"clock.arrow.circlepath", {"document-open-recent", "edit-undo"}},
        {"doc.on.clipboard", {"edit-paste"}},
        {"doc.on.doc", {"edit-copy"}},
        {"folder", {"folder"}},
        {"folder.badge.plus", {"folder-new"}},
        {"gearshape", {"preferences-system", "preferences-other"}},
        {"info.circle", {"dialog-information"}},
        {"line.3.horizontal.decrease.circle", {"view-filter", "edit-find"}},
        {"link", {"insert-link"}},
        {"macwindow.on.rectangle", {"window-new"}},
        {"menubar.dock.rectangle", {"user-desktop"}},
        {"pencil", {"document-edit", "edit-rename"}},
        {"photo.on.rectangle", {"image-x-generic"}},
        {"sparkles", {"edit-clear-all", "edit-clear"}},
        {"square.on.square.dashed", {"edit-copy"}},
        {"tag", {"tag", "bookmark-new"}},
        {"terminal", {"utilities-terminal"}},
        {"textformat", {"format-text-bold", "insert-text"}},
        {"trash", {"user-trash"}},
        {"wand.and.stars", {"tools-wizard", "image-x-generic"}},
    };
    return table;
}

} // namespace

// A lookup with find rather than operator[], since the table is const and an unknown symbol must
// not add a row.
std::vector<std::string> themeNames(std::string_view symbol) {
    auto found = themeTable().find(symbol);
    return found == themeTable().end() ? std::vector<std::string>{} : found->second;
}

// The ":/" prefix makes QFile look in the resources compiled into the program, not on disk.
std::string bundledImage(std::string_view symbol) {
    std::string path = ":/veltrip/symbols/" + std::string(symbol) + ".svg";
    return QFile::exists(QString::fromStdString(path)) ? path : std::string();
}

QIcon icon(std::string_view symbol) {
    // For "pencil" this tries "document-edit", then "edit-rename", and takes the first one the
    // theme has.
    for (const auto& name : themeNames(symbol)) {
        if (QIcon::hasThemeIcon(QString::fromStdString(name)))
            return QIcon::fromTheme(QString::fromStdString(name));
    }
    // Reached when the theme has none of the names, or when the table lists none, as for
    // "tray.full".
    const std::string bundled = bundledImage(symbol);
    return bundled.empty() ? QIcon() : QIcon(QString::fromStdString(bundled));
}

} // namespace veltrip::SymbolIcons
