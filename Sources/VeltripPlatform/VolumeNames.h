#pragma once

#include <cstddef>
#include <string>

// How the volume that holds a folder treats the names in it: whether "Case.txt" and "case.txt" are
// one name there, and how long a name may be.
namespace veltrip::VolumeNames {

enum class LetterCase { respected, ignored, unknown };

// What the folder's file system says of itself: vfat and exfat ignore letter case, as does a folder
// marked casefolded (ext4, f2fs, tmpfs); ext2/3/4, btrfs, f2fs and tmpfs otherwise respect it.
// Anything else (FUSE and so NTFS, network shares, xfs, which may be made to ignore case) is unknown.
LetterCase letterCase(const std::string& folder);
// The rule behind `letterCase`, from statfs's file-system type and the folder's casefold flag.
LetterCase letterCaseOfFileSystem(long fileSystemType, bool casefolded);
// Asks the volume through an item that stands in the folder: the item's name with its ASCII letters'
// case turned over leads to the item itself only where letter case is ignored. Unknown when the
// name has no ASCII letter, the item is not there, or a hard link of it may stand at the other name.
LetterCase letterCaseSeenBy(const std::string& itemPath);

// The longest name the folder's volume takes, in bytes (pathconf's NAME_MAX); 255, Linux's own
// limit, when the volume does not say.
std::size_t nameMax(const std::string& folder);

} // namespace veltrip::VolumeNames
