#pragma once

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

class QMimeData;

// What a drag offers the Shelf: the local files it names, else one image to store.
namespace veltrip::ShelfDropReader {

struct Image {
    QByteArray data;
    std::string fileExtension; // without the dot
};

// The local paths of the drag's "text/uri-list", normalised; other schemes and hosts are left out.
std::vector<std::string> filePaths(const QMimeData& data);
// PNG, JPEG or TIFF bytes as they came ("png", "jpg", "tiff"); else any image Qt can read, as PNG.
std::optional<Image> image(const QMimeData& data);
// The drag's formats for a log line: ["text/uri-list", "image/png"].
std::string typesText(const QMimeData& data);

} // namespace veltrip::ShelfDropReader
