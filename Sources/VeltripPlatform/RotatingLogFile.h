#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A log file kept to a size: once an append would carry it past the limit, the file becomes
// "<path>.1" (the one older file kept, replacing the one before) and the append starts a new file.
namespace veltrip::RotatingLogFile {

// Appends `bytes` whole. Appends to one path from any thread of any process never interleave, never
// lose bytes to a rotation and rotate the file once when it is full; bytes larger than the limit go
// whole into a file of their own. Answers 0, or the errno of the open that failed (ENOENT when the
// folder is missing).
int append(const std::string& path, std::string_view bytes, std::uint64_t sizeLimit);

} // namespace veltrip::RotatingLogFile
