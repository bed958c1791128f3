#pragma once

#include "VeltripCore/Duplicates/DuplicateScan.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The disk side of the duplicate scan: the folder listing, the content signatures and the re-check
// before a file goes to the Trash. Files are opened without following a link and without waiting,
// and only regular files are read.
namespace veltrip::DuplicateFiles {

// Bytes read first from each file of a shared size; only files whose size and head both match
// another's are read whole.
inline constexpr std::size_t headSize = 65'536;

// The regular files directly inside the folder, in the order a file manager shows their names.
// Hidden names, links, folders and special files are left out, and so is a second name of a file
// already listed (a hard link: trashing it would free nothing); an entry says whether its file has
// other names, here or elsewhere. Empty when the folder cannot be read.
std::vector<DuplicateScan::Entry> entries(const std::string& folder);

// SHA-256 of the whole file as 64 lower-case hexadecimal digits; none when it is not a regular
// file or cannot be read.
std::optional<std::string> contentSignature(const std::string& path);

// The content signature of every entry that can belong to a group, computed on `workers` threads:
// an entry without one (its size or head is its own, or it cannot be read) is in no group. Grouping
// with these gives the groups that `contentSignature` would give.
std::unordered_map<std::string, std::string> signatures(const std::vector<DuplicateScan::Entry>& entries,
                                                        unsigned workers);

// Whether the candidate holds exactly the kept file's bytes, compared block by block and stopping at
// the first difference. Never true for one file under two names (one path, or one device and
// inode), nor when either is not a regular file or cannot be read.
bool sameContent(const std::string& kept, const std::string& candidate);

// Whether the file has names besides this one (hard links), so that trashing this one frees nothing.
bool hasOtherNames(const std::string& path);

} // namespace veltrip::DuplicateFiles
