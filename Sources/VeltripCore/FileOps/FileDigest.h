#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Content digests of files.
namespace veltrip::FileDigest {

// How much of a file is held in memory at once while it is digested.
inline constexpr std::size_t readBlockSize = 1'048'576;

// SHA-256 of the file's content as 64 lower-case hexadecimal digits; none when the file cannot be
// opened or read to its end.
std::optional<std::string> sha256Hex(const std::string& path);

// The same for a file the caller opened, read from its current offset to its end; the caller keeps
// the descriptor.
std::optional<std::string> sha256HexOfOpenFile(int fd);

} // namespace veltrip::FileDigest
