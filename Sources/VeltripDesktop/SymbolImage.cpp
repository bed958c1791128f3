/*
 * Turns symbol names into pixmaps through one table that pairs each name with a theme icon and a
 * style icon. source() decides where a picture comes from: the icon theme first, then an image
 * bundled in the program's resources, then the widget style. pixmap() follows that decision and
 * tints the first two kinds. A name outside the table yields an empty pixmap, even if an image is
 * bundled under it, because the table is consulted first.
 */
#include "VeltripDesktop/SymbolImage.h"

#include "VeltripDesktop/IconTheme.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QStyle>

#include <array>

namespace veltrip::SymbolImage {

namespace {

// One row of the table. The views point at string literals, so they stay valid for the whole run.
// An empty theme means that the theme is not asked; fallback is always set, so a listed symbol has
// a last resort.
struct StandIn {
    std::string_view symbol;
    std::string_view theme;
    QStyle::StandardPixmap fallback;
};

// Symbolic theme icons are monochrome and take the tint; the style's fallbacks keep their colours.
// A symbol whose meaning no icon of the theme (Adwaita, which install-deps brings with GNOME Files)
// carries names no theme icon and is drawn from its bundled image.
constexpr std::array standIns = {
    StandIn{"checkmark.circle.fill", "emblem-ok-symbolic", QStyle::SP_DialogApplyButton},
    StandIn{"exclamationmark.triangle.fill", "dialog-warning-symbolic", QStyle::SP_MessageBoxWarning},
    StandIn{"exclamationmark.triangle", "dialog-warning-symbolic", QStyle::SP_MessageBoxWarning},
    StandIn{"xmark.circle.fill", "process-stop-symbolic", QStyle::SP_DialogCancelButton},
    StandIn{"minus.circle.fill", "list-remove-symbolic", QStyle::SP_DialogNoButton},
    StandIn{"xmark", "window-close-symbolic", QStyle::SP_TitleBarCloseButton},
    StandIn{"arrow.uturn.backward", "edit-undo-symbolic", QStyle::SP_ArrowBack},
    StandIn{"arrow.right", "go-next-symbolic", QStyle::SP_ArrowRight},
    StandIn{"doc.on.doc", "edit-copy-symbolic", QStyle::SP_FileIcon},
    StandIn{"trash", "user-trash-symbolic", QStyle::SP_TrashIcon},
    StandIn{"trash.slash", "edit-delete-symbolic", QStyle::SP_TrashIcon},
    StandIn{"archivebox", "package-x-generic-symbolic", QStyle::SP_DriveHDIcon},
    StandIn{"arrow.left.arrow.right", "media-playlist-repeat-symbolic", QStyle::SP_BrowserReload},
    StandIn{"folder.badge.plus", "folder-new-symbolic", QStyle::SP_FileDialogNewFolder},
    StandIn{"folder.badge.questionmark", "folder-symbolic", QStyle::SP_DirIcon},
    StandIn{"tray.and.arrow.down", "", QStyle::SP_ArrowDown},
    StandIn{"tray", "", QStyle::SP_DirIcon},
    StandIn{"arrow.down.doc", "", QStyle::SP_FileIcon},
    StandIn{"gearshape", "preferences-system-symbolic", QStyle::SP_ComputerIcon},
    // The file manager's menu.
    StandIn{"tray.full", "", QStyle::SP_DirIcon},
    StandIn{"square.grid.2x2", "", QStyle::SP_FileDialogListView},
    StandIn{"square.stack", "", QStyle::SP_FileDialogDetailedView},
    StandIn{"bolt", "", QStyle::SP_MediaPlay},
    StandIn{"doc.on.clipboard", "edit-paste-symbolic", QStyle::SP_FileIcon},
    StandIn{"arrow.right.doc.on.clipboard", "edit-paste-symbolic", QStyle::SP_ArrowRight},
    StandIn{"photo.on.rectangle", "image-x-generic-symbolic", QStyle::SP_FileIcon},
    StandIn{"photo", "image-x-generic-symbolic", QStyle::SP_FileIcon},
    StandIn{"wand.and.stars", "applications-graphics-symbolic", QStyle::SP_FileIcon},
    StandIn{"character.cursor.ibeam", "insert-text-symbolic", QStyle::SP_FileIcon},
    StandIn{"pencil", "document-edit-symbolic", QStyle::SP_FileIcon},
    StandIn{"tag", "", QStyle::SP_FileIcon},
    StandIn{"line.3.horizontal.decrease.circle", "edit-find-symbolic", QStyle::SP_FileDialogContentsView},
    StandIn{"square.on.square.dashed", "edit-select-all-symbolic", QStyle::SP_FileIcon},
    StandIn{"sparkles", "", QStyle::SP_DialogResetButton},
    StandIn{"arrow.up.forward.app", "system-run-symbolic", QStyle::SP_ArrowUp},
    StandIn{"arrow.uturn.forward", "edit-redo-symbolic", QStyle::SP_ArrowForward},
    StandIn{"folder", "folder-symbolic", QStyle::SP_DirIcon},
    StandIn{"menubar.dock.rectangle", "user-desktop-symbolic", QStyle::SP_DesktopIcon},
    StandIn{"clock", "document-open-recent-symbolic", QStyle::SP_FileDialogDetailedView},
    StandIn{"clock.arrow.circlepath", "document-open-recent-symbolic", QStyle::SP_BrowserReload},
    StandIn{"macwindow.on.rectangle", "system-file-manager-symbolic", QStyle::SP_TitleBarNormalButton},
    StandIn{"textformat", "format-text-plaintext-symbolic", QStyle::SP_FileIcon},
    StandIn{"link", "insert-link-symbolic", QStyle::SP_FileLinkIcon},
    StandIn{"terminal", "utilities-terminal-symbolic", QStyle::SP_ComputerIcon},
    StandIn{"info.circle", "dialog-information-symbolic", QStyle::SP_MessageBoxInformation},
    StandIn{"chevron.left.forwardslash.chevron.right", "text-editor-symbolic", QStyle::SP_FileIcon},
    StandIn{"arrow.triangle.2.circlepath", "view-refresh-symbolic", QStyle::SP_BrowserReload},
    // The Shelf.
    StandIn{"tray.full.fill", "", QStyle::SP_DirIcon},
    StandIn{"ellipsis.circle", "view-more-horizontal-symbolic", QStyle::SP_ToolBarHorizontalExtensionButton},
    StandIn{"chevron.right", "pan-end-symbolic", QStyle::SP_ArrowRight},
    StandIn{"chevron.left", "pan-start-symbolic", QStyle::SP_ArrowLeft},
    StandIn{"chevron.up", "pan-up-symbolic", QStyle::SP_ArrowUp},
    StandIn{"chevron.down", "pan-down-symbolic", QStyle::SP_ArrowDown},
    StandIn{"xmark.circle", "window-close-symbolic", QStyle::SP_DialogCloseButton},
    StandIn{"square.and.arrow.down", "document-save-symbolic", QStyle::SP_DialogSaveButton},
    StandIn{"rectangle.dashed", "edit-select-all-symbolic", QStyle::SP_FileDialogContentsView},
    StandIn{"checkmark.circle", "object-select-symbolic", QStyle::SP_DialogApplyButton},
    StandIn{"checkmark", "object-select-symbolic", QStyle::SP_DialogApplyButton},
    StandIn{"tray.and.arrow.up", "", QStyle::SP_ArrowUp},
    StandIn{"arrow.up.forward.square", "folder-open-symbolic", QStyle::SP_DirOpenIcon},
    StandIn{"dot.viewfinder", "find-location-symbolic", QStyle::SP_FileDialogContentsView},
    // Setup Health.
    StandIn{"checkmark.seal.fill", "emblem-ok-symbolic", QStyle::SP_DialogApplyButton},
    StandIn{"questionmark.circle.fill", "dialog-question-symbolic", QStyle::SP_MessageBoxQuestion},
    StandIn{"arrow.clockwise", "view-refresh-symbolic", QStyle::SP_BrowserReload},
    StandIn{"square.and.pencil", "document-edit-symbolic", QStyle::SP_FileIcon},
    // Tidy Folder's empty list.
    StandIn{"tray.2", "", QStyle::SP_DirIcon},
};

// Compares whole names, so "tray" does not find "tray.full". The result points into the constant
// table and needs no freeing; it is null for an unknown name, which callers must test unless
// source() has already ruled that out.
const StandIn* standInFor(std::string_view symbolName) {
    for (const auto& standIn : standIns) {
        if (standIn.symbol == symbolName)
            return &standIn;
    }
    return nullptr;
}

// Recolours a picture while keeping its shape. SourceIn replaces each pixel's colour with the tint
// and multiplies the tint's alpha by the alpha already there: under an opaque red tint, a black
// pixel of alpha 128 becomes red of alpha 128, and a clear pixel stays clear. Painting detaches
// the copy, so the caller's pixmap keeps its colours.
QPixmap tinted(const QPixmap& source, const QColor& tint) {
    QPixmap result = source;
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), tint);
    return result;
}

} // namespace

// Builds the resource path from the symbol name as it stands: "tray.2" gives
// ":/veltrip/symbols/tray.2.svg". The name is passed with its length because a string_view need
// not end in a zero. An empty result means that no such image is bundled.
QString bundledImage(std::string_view symbolName) {
    const QString path = QStringLiteral(":/veltrip/symbols/") +
                         QString::fromUtf8(symbolName.data(), qsizetype(symbolName.size())) +
                         QStringLiteral(".svg");
    return QFile::exists(path) ? path : QString();
}

// Empty both for an unknown symbol and for a listed one without a theme icon, such as "tag";
// source() tells the two apart.
std::string_view themeName(std::string_view symbolName) {
    const StandIn* standIn = standInFor(symbolName);
    return standIn ? standIn->theme : std::string_view();
}

// Names come in table order, and the views remain valid after the call because they refer to the
// table's literals.
std::vector<std::string_view> knownSymbols() {
    std::vector<std::string_view> names;
    names.reserve(standIns.size());
    for (const auto& standIn : standIns)
        names.push_back(standIn.symbol);
    return names;
}

// Tries the places in order of preference and stops at the first that has the picture. "tag" has
// an empty theme name, so it goes straight to the bundled image and, failing that, to the style.
// The answer can differ between desktops, since it depends on the icons the current theme holds.
Source source(std::string_view symbolName) {
    const StandIn* standIn = standInFor(symbolName);
    if (!standIn)
        return Source::none;
    // Comes before the theme is queried. pixmap() relies on this too: it calls source() before it
    // loads a theme icon.
    IconTheme::useInstalledTheme();
    const QString theme = QString::fromUtf8(standIn->theme.data(), qsizetype(standIn->theme.size()));
    // The empty test keeps symbols without a theme icon from being looked up under an empty name.
    if (!theme.isEmpty() && QIcon::hasThemeIcon(theme))
        return Source::theme;
    if (!bundledImage(symbolName).isEmpty())
        return Source::bundled;
    return Source::style;
}

// Each case other than none means that source() found the symbol in the table, so the standInFor()
// results below are used without a null test.
QPixmap pixmap(std::string_view symbolName, int size, const QColor& tint) {
    switch (source(symbolName)) {
    case Source::none:
        return {};
    case Source::theme: {
        const std::string_view theme = standInFor(symbolName)->theme;
        return tinted(
            QIcon::fromTheme(QString::fromUtf8(theme.data(), qsizetype(theme.size()))).pixmap(size, size),
            tint);
    }
    case Source::bundled:
        // Drawn in one colour, like the theme's symbolic icons.
        return tinted(QIcon(bundledImage(symbolName)).pixmap(size, size), tint);
    // Leaves the switch for the shared return below, where the style's icon is drawn and tint is
    // not applied.
    case Source::style:
        break;
    }
    return QApplication::style()->standardIcon(standInFor(symbolName)->fallback).pixmap(size, size);
}

} // namespace veltrip::SymbolImage
