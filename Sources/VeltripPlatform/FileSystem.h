#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The file operations of file jobs, straight on POSIX. Trailing slashes of a path are ignored, and a
// path names the item itself: a symbolic link is moved, copied, measured or removed as a link.
namespace veltrip::FileSystem {

// The description of why an operation failed; none on success.
using Error = std::optional<std::string>;

// The hidden names `copy` fills a copy under, beside its destination, and `move` puts an original
// under, beside itself, while it removes it after a copy across volumes (TemporaryNames).
inline constexpr std::string_view copyPrefix = ".veltrip-copy-";
inline constexpr std::string_view movedPrefix = ".veltrip-moved-";

// Whether anything, a dangling symbolic link included, stands at the path (lstat).
bool exists(const std::string& path);

// Whether a folder stands at the path, or a link that leads to one.
bool isDirectory(const std::string& path);
// Whether the folder can be read and holds no entry.
bool isEmptyFolder(const std::string& path);

// Makes one new folder; its parent must exist, and nothing may stand at the path yet.
Error createDirectory(const std::string& path);

// Renames without ever replacing an existing item; across file systems it copies, then removes
// the original once the copy stands complete under its final name (under a hidden name first).
Error move(const std::string& source, const std::string& destination);

// Copies the item (folders whole, links as links, permissions, times and extended attributes kept)
// into a hidden temporary name beside the destination and renames it into place only when
// complete, so nothing partial ever stands under the final name. Never replaces.
Error copy(const std::string& source, const std::string& destination);

// Deletes the item permanently, folders with everything in them. Never follows links.
Error remove(const std::string& path);

// What `removeNamed` did with one entry: the bytes of content it held, and why it stayed, if it did.
struct Removal {
    std::string path;
    std::int64_t bytes = 0;
    Error error;
};
// Removes the entries directly inside `folder` whose names `isNamed` takes, each with everything it
// holds, none through a link: the folder is opened as it stands (a link in its place is not
// followed) and each entry is measured and removed as itself. Nothing when the folder cannot be
// opened.
std::vector<Removal> removeNamed(const std::string& folder,
                                 const std::function<bool(std::string_view name)>& isNamed);

// Bytes of content: a file's size, or the sum of the regular files below a folder. None when
// nothing can be examined at the path. While `copy` fills a destination, the destination's
// path measures the copy in progress.
std::optional<std::int64_t> byteSize(const std::string& path);

// Whether both paths name one file-system object, or the same path once links, "." and ".." are
// resolved.
bool isSameFile(const std::string& a, const std::string& b);

// Whether both paths lead to one directory entry's item, links not followed: the same device and
// inode (lstat). On a volume that ignores letter case, "a.JPG" and "a.jpg" are one item.
bool isSameItem(const std::string& a, const std::string& b);

// The text a symbolic link at the path holds; none when no link stands there.
std::optional<std::string> linkTarget(const std::string& path);
// The names of the symbolic links directly inside the folder, read from its entries in one pass;
// none when it cannot be read.
std::optional<std::unordered_set<std::string>> linkNames(const std::string& folder);

// Makes the symbolic link at the path hold `target` instead: a new link made beside it under a
// hidden name takes its place in one exchange, so the path never lacks a link and nothing but a
// link is ever replaced.
Error pointLink(const std::string& path, const std::string& target);

// realpath: every link resolved; none when the path cannot be resolved.
std::optional<std::string> canonicalPath(const std::string& path);

// The absolute form of the path with "." and ".." resolved as text, repeated and trailing slashes
// dropped; links are not resolved. A relative path is taken from the working folder.
std::string standardizedPath(const std::string& path);

} // namespace veltrip::FileSystem
