#pragma once

#include <QIcon>
#include <QPixmap>

#include <string>

// Icons of staged files and folders from the desktop's icon theme, chosen by MIME type.
namespace veltrip::ShelfFileIcon {

// By the name alone (its extension), so a row costs no read of the file; one icon per MIME type is
// kept for the process.
QIcon forPath(const std::string& path, bool isFolder);
// The same at `size` pixels square, drawn once per type and size.
QPixmap pixmap(const std::string& path, bool isFolder, int size);

} // namespace veltrip::ShelfFileIcon
