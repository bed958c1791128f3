/*
 * Resolves a path to a MIME type, the type to a themed icon, and the icon to a pixmap. Icons are
 * cached by type name and pixmaps by type name and size, in static tables without locks, so calls
 * belong on the GUI thread.
 */
#include "Veltrip/Shelf/ShelfFileIcon.h"

#include "VeltripDesktop/IconTheme.h"

#include <QApplication>
#include <QHash>
#include <QMimeDatabase>
#include <QStyle>

namespace veltrip::ShelfFileIcon {

namespace {

QMimeType typeOf(const std::string& path, bool isFolder) {
    static const QMimeDatabase database;
    // A folder's name is not consulted, so a folder called "photos.png" still gets the folder
    // type.
    return isFolder ? database.mimeTypeForName(QStringLiteral("inode/directory"))
                    : database.mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchExtension);
}

QString nameOf(const QMimeType& type) {
    return type.isValid() ? type.name() : QStringLiteral("application/octet-stream");
}

QIcon iconFor(const QMimeType& type, bool isFolder) {
    static QHash<QString, QIcon> byType;
    const QString name = nameOf(type);
    if (auto found = byType.constFind(name); found != byType.constEnd())
        return *found;
    // A PNG shows the theme's picture icon, not the style's page of text.
    IconTheme::useInstalledTheme();
    const QIcon fallback =
        QApplication::style()->standardIcon(isFolder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    // The lookup falls from the type's own icon to its generic one, then to the style's standard
    // icon.
    const QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), fallback));
    byType.insert(name, icon);
    return icon;
}

} // namespace

QIcon forPath(const std::string& path, bool isFolder) {
    return iconFor(typeOf(path, isFolder), isFolder);
}

QPixmap pixmap(const std::string& path, bool isFolder, int size) {
    static QHash<QString, QPixmap> drawn;
    const QMimeType type = typeOf(path, isFolder);
    // A 32-pixel PNG is kept under "image/png@32", so the same type at another size is drawn
    // separately.
    const QString key = nameOf(type) + QLatin1Char('@') + QString::number(size);
    if (auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    const QPixmap image = iconFor(type, isFolder).pixmap(size, size);
    drawn.insert(key, image);
    return image;
}

} // namespace veltrip::ShelfFileIcon
