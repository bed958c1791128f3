/*
 * Describes one path for the image planner in stages, returning early with less filled in when
 * nothing usable stands there or its type is unknown.
 */
#include "Veltrip/Images/ImageSourceReader.h"

#include "VeltripCore/Images/ImageTypeIdentifier.h"

#include <QMimeDatabase>
#include <QMimeType>

#include <sys/stat.h>

namespace veltrip::ImageSourceReader {

namespace {

// A type also counts as an image when one it descends from does, at any depth.
bool isImageType(const QMimeType& type) {
    if (type.name().startsWith(QStringLiteral("image/")))
        return true;
    for (const auto& ancestor : type.allAncestors()) {
        if (ancestor.startsWith(QStringLiteral("image/")))
            return true;
    }
    return false;
}

} // namespace

ImageTools::Source read(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link whose target is gone counts as missing.
    const bool exists = ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
    if (!exists)
        return {path, false, false, std::nullopt, std::nullopt};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path));
    // The default type is the database's answer for content it does not recognise, so the file
    // exists but is no image.
    if (!type.isValid() || type.isDefault())
        return {path, true, false, std::nullopt, std::nullopt};
    const std::string identifier =
        ImageTypeIdentifier::forMimeType(type.name().toStdString(), [&type](std::string_view mimeName) {
            return type.inherits(QString::fromUtf8(mimeName.data(), qsizetype(mimeName.size())));
        });
    std::optional<std::string> extension;
    // Left unset when the type has no preferred suffix.
    if (const QString suffix = type.preferredSuffix(); !suffix.isEmpty())
        extension = suffix.toStdString();
    return {path, true, isImageType(type), identifier, extension};
}

} // namespace veltrip::ImageSourceReader
