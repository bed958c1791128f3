#pragma once

#include "VeltripCore/Archives/ZipEntryDetail.h"

#include <optional>
#include <string>
#include <vector>

// The central directory of a zip archive, read without unzip: every entry's exact name, size,
// CRC-32, whether it is encrypted, and whether it is a symbolic link and to what. unzip shows names
// with their control characters escaped and tells links from files only once it has written them;
// extraction has to know both before.
namespace veltrip::ZipDirectory {

// Every entry in directory order (the order unzip lists them in); none when the file is not an
// archive whose directory can be read. Zip64 archives and archives with data in front of them (a
// self-extractor's program) are read as unzip reads them.
std::optional<std::vector<Archives::ZipEntryDetail>> read(const std::string& archivePath);
// Whether the archive's directory is itself encrypted (strong encryption with masked headers): no
// program can list it without the password.
bool hasEncryptedDirectory(const std::string& archivePath);

} // namespace veltrip::ZipDirectory
