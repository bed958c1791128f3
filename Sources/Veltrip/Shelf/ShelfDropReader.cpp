/*
 * Turns a drag's MIME data into local paths or storable image bytes. Paths come from parsing the
 * URI list line by line, while images are tried from the cheapest source to the costliest: encoded
 * bytes passed on unchanged, then the image Qt offers, then decoding each remaining image format.
 */
#include "Veltrip/Shelf/ShelfDropReader.h"

#include "VeltripCore/Foundation/LogFormat.h"
#include "VeltripCore/Shelf/Shelf.h"
#include "VeltripCore/Shelf/ShelfDrop.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>

namespace veltrip::ShelfDropReader {

namespace {

std::optional<QByteArray> png(const QImage& image) {
    if (image.isNull())
        return std::nullopt;
    // Declared before the buffer, which writes straight into it and must not outlive it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace

std::vector<std::string> filePaths(const QMimeData& data) {
    // The list's own bytes, not QUrl's reading of them: percent escapes decode to the exact bytes of
    // the name, which need not be UTF-8.
    const QByteArray list = data.data(QStringLiteral("text/uri-list"));
    std::vector<std::string> paths;
    for (const QByteArray& line : list.split('\n')) {
        // Trimming also removes the carriage return left by CRLF line ends; lines starting with #
        // are comments in this format.
        const QByteArray uri = line.trimmed();
        if (uri.isEmpty() || uri.startsWith('#'))
            continue;
        if (auto path = ShelfDrop::path(ShelfDrop::LoadedItem::url(uri.toStdString())))
            paths.push_back(std::move(*path));
    }
    return Shelf::normalize(paths);
}

std::optional<Image> image(const QMimeData& data) {
    struct Encoded {
        const char* format;
        const char* fileExtension;
    };
    // The order is the preference: a drag offering both PNG and JPEG yields the PNG, and neither
    // is encoded again.
    for (const auto& [format, fileExtension] :
         {Encoded{"image/png", "png"}, Encoded{"image/jpeg", "jpg"}, Encoded{"image/tiff", "tiff"}}) {
        const QByteArray bytes = data.data(QString::fromLatin1(format));
        if (!bytes.isEmpty())
            return Image{bytes, fileExtension};
    }
    if (data.hasImage()) {
        if (auto bytes = png(qvariant_cast<QImage>(data.imageData())))
            return Image{*bytes, "png"};
    }
    for (const QString& format : data.formats()) {
        if (!format.startsWith(QStringLiteral("image/")))
            continue;
        // A format Qt cannot decode gives a null image, which png() turns into nullopt, so the
        // loop moves on to the next format.
        if (auto bytes = png(QImage::fromData(data.data(format))))
            return Image{*bytes, "png"};
    }
    return std::nullopt;
}

std::string typesText(const QMimeData& data) {
    std::vector<std::string> formats;
    for (const QString& format : data.formats())
        formats.push_back(format.toStdString());
    return LogFormat::list(formats);
}

} // namespace veltrip::ShelfDropReader
