#include "Veltrip/Shelf/ShelfFileIcon.h"

#include <QApplication>
#include <QHash>
#include <QMimeDatabase>
#include <QStyle>

namespace veltrip::ShelfFileIcon {

QIcon forPath(const std::string& path, bool isFolder) {
    static QHash<QString, QIcon> byType;
    static const QMimeDatabase database;
    const QMimeType type =
        isFolder ? database.mimeTypeForName(QStringLiteral("inode/directory"))
                 : database.mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchExtension);
    const QString name = type.isValid() ? type.name() : QStringLiteral("application/octet-stream");
    if (auto found = byType.constFind(name); found != byType.constEnd())
        return *found;
    const QIcon fallback =
        QApplication::style()->standardIcon(isFolder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    const QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), fallback));
    byType.insert(name, icon);
    return icon;
}

} // namespace veltrip::ShelfFileIcon
