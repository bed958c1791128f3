/*
 * Moves items into a Trash folder on their own file system by rename, puts them back, and searches
 * the Trash for what became of given paths. moveToTrash resolves the item's folder, picks a Trash
 * by device number, claims a free name by creating its .trashinfo exclusively and then renames the
 * item in; a failed rename takes the claim away again. find walks the same layout backwards, from
 * .trashinfo files to original paths, and reports a claim without an item as an orphan. An active
 * TrashBatch on the thread caches the chosen folders and the numbers to try next.
 */
#include "VeltripPlatform/Trash.h"

#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/HexDigit.h"
#include "VeltripPlatform/TrashBatch.h"
#include "VeltripPlatform/XdgPaths.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fmt/format.h>

namespace veltrip::Trash {

namespace {

constexpr std::size_t maxNameBytes = 255;
const std::string infoSuffix = ".trashinfo";

// Relies on the GNU strerror_r, which returns the text and need not place it in buffer.
std::string errorText(int code) {
    char buffer[256];
    return strerror_r(code, buffer, sizeof buffer);
}

// Expects an absolute path: "/a/b" gives "/a" and "/a" gives "/". Without a slash the path itself
// comes back.
std::string parentOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// The item's absolute path with the folders leading to it resolved (the item itself may be a link).
std::optional<std::string> itemPath(const std::string& path) {
    std::string absolute = FileSystem::standardizedPath(path);
    if (absolute == "/")
        return std::nullopt;
    auto folder = FileSystem::canonicalPath(parentOf(absolute));
    if (!folder)
        return std::nullopt;
    return (*folder == "/" ? "" : *folder) + "/" + nameOf(absolute);
}

std::optional<dev_t> deviceOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return info.st_dev;
}

// The mount point holding a folder: the topmost ancestor on the same device.
std::string topDirectory(const std::string& folder, dev_t device) {
    std::string top = folder;
    while (top != "/") {
        std::string up = parentOf(top);
        // With /mnt/usb mounted, /mnt/usb/docs climbs to /mnt/usb and stops there, because /mnt
        // lies on another device. A parent that cannot be examined gives no device and ends the
        // climb too.
        if (deviceOf(up) != device)
            break;
        top = up;
    }
    return top;
}

// lstat does not follow links, so a symbolic link to a folder fails S_ISDIR and is refused.
bool isPrivateFolderOfUser(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

bool ensureFolder(const std::string& path) {
    // An existing entry gets past mkdir with EEXIST but must still be a real folder owned by the
    // effective user.
    if (::mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolderOfUser(path);
}

bool ensureTrashFolder(const std::string& trash) {
    return ensureFolder(trash) && ensureFolder(trash + "/files") && ensureFolder(trash + "/info");
}

// Creates the data folder but not Trash itself; findLocation makes that once the device is known
// to match.
std::optional<std::string> homeTrash() {
    std::string dataHome = XdgPaths::dataHome();
    if (!FileWrite::makeFolders(dataHome, S_IRWXU).ok)
        return std::nullopt;
    return dataHome + "/Trash";
}

// A shared $topdir/.Trash must be a real folder with the sticky bit, or others could swap it.
std::optional<std::string> volumeTrash(const std::string& top) {
    const std::string uid = std::to_string(::geteuid());
    const std::string base = top == "/" ? "" : top;
    struct stat shared {};
    if (::lstat((base + "/.Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX)) {
        std::string trash = base + "/.Trash/" + uid;
        if (ensureTrashFolder(trash))
            return trash;
    }
    // Also reached when the shared folder exists but the user's own folder in it cannot be made or
    // used.
    std::string trash = base + "/.Trash-" + uid;
    if (ensureTrashFolder(trash))
        return trash;
    return std::nullopt;
}

bool isOnReadOnlyMount(const std::string& folder) {
    struct statvfs volume {};
    return ::statvfs(folder.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
}

using Location = TrashBatch::Folder;

std::optional<Location> findLocation(const std::string& item, dev_t device) {
    if (auto home = homeTrash()) {
        // Rename cannot cross file systems, so the parent is compared before Trash is made in it,
        // and Trash is compared again because it may itself be a mount point.
        if (deviceOf(parentOf(*home)) == device && ensureTrashFolder(*home) && deviceOf(*home) == device)
            return Location{*home, ""};
    }
    std::string top = topDirectory(parentOf(item), device);
    if (auto trash = volumeTrash(top); trash && deviceOf(*trash) == device)
        return Location{*trash, top};
    return std::nullopt;
}

// Within a batch a volume's Trash is found once; `again` looks for it anew (it went away meanwhile).
std::optional<Location> locationFor(const std::string& item, bool again = false) {
    auto device = deviceOf(item);
    if (!device)
        return std::nullopt;
    TrashBatch* batch = TrashBatch::current();
    // With again set the cached entry is passed over, and the result of the new search replaces or
    // removes it below.
    if (batch && !again) {
        if (auto found = batch->folders.find(*device); found != batch->folders.end())
            return found->second;
    }
    auto location = findLocation(item, *device);
    if (batch) {
        if (location)
            batch->folders[*device] = *location;
        else
            batch->folders.erase(*device);
    }
    return location;
}

// Bytes escaped as in URLs, "/" kept.
std::string escaped(const std::string& path) {
    std::string out;
    for (char c : path) {
        // A plain char may be negative, which would spoil both the range tests and the hexadecimal
        // output; as unsigned, the UTF-8 bytes of é become %C3%A9.
        auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            std::strchr("-_.!~*'()/", c) != nullptr)
            out += c;
        else
            out += fmt::format("%{:02X}", byte);
    }
    return out;
}

std::string deletionDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &local);
    return buffer;
}

// Keeps a name short enough for its .trashinfo, cutting at a character boundary.
std::string fittingName(std::string name) {
    // 255 less 10 for .trashinfo and 8 kept for the number candidateName may insert leaves 237
    // bytes; the 8 hold a dot and seven digits.
    const std::size_t limit = maxNameBytes - infoSuffix.size() - 8;
    if (name.size() <= limit)
        return name;
    std::size_t cut = limit;
    // name[cut] is the first byte dropped. While it is a UTF-8 continuation byte (10xxxxxx) the
    // cut would split a character, so it moves back to that character's first byte.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

// photo.jpg with number 2 becomes photo.2.jpg, while .bashrc becomes .bashrc.2 because a leading
// dot starts no extension. Number 1 leaves the name alone. unnumberedNames has to undo these same
// forms.
std::string candidateName(const std::string& name, int number) {
    if (number == 1)
        return name;
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return fmt::format("{}.{}", name, number);
    return fmt::format("{}.{}{}", name.substr(0, dot), number, name.substr(dot));
}

// The info file beside a trashed item: "<trash>/files/<name>" has "<trash>/info/<name>.trashinfo".
std::optional<std::string> infoPathFor(const std::string& trashedPath) {
    const std::string files = parentOf(trashedPath);
    // Refusing any other parent keeps restore from moving things that do not lie directly in a
    // folder called files.
    if (nameOf(files) != "files")
        return std::nullopt;
    return parentOf(files) + "/info/" + nameOf(trashedPath) + infoSuffix;
}

std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A % without two hexadecimal digits after it is kept as it stands; %2F gives 2 * 16 + 15
        // = 47, a slash.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexDigit::value(text[i + 1]);
            const int low = HexDigit::value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The names an item could have had before the Trash numbered it apart from others of that name
// (candidateName's inverse): the name itself, and without a ".N" before its extension or at its end.
std::vector<std::string> unnumberedNames(const std::string& trashedName) {
    // photo.2.jpg yields itself and photo.jpg; .bashrc.2 yields itself and .bashrc; a.2.3 yields
    // itself, a.2 and a.3, since the name alone cannot tell which number the Trash added.
    std::vector<std::string> names{trashedName};
    const auto allDigits = [](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const auto last = trashedName.rfind('.');
    if (last == std::string::npos || last == 0)
        return names;
    if (allDigits(std::string_view(trashedName).substr(last + 1)))
        names.push_back(trashedName.substr(0, last));
    const auto previous = trashedName.rfind('.', last - 1);
    if (previous != std::string::npos && previous > 0 &&
        allDigits(std::string_view(trashedName).substr(previous + 1, last - previous - 1)))
        names.push_back(trashedName.substr(0, previous) + trashedName.substr(last));
    return names;
}

struct InfoFile {
    std::string original;
    // Stays 0 when the date is absent or cannot be parsed, so find drops the entry whenever since
    // is above 0.
    std::time_t deleted = 0;
};

std::optional<InfoFile> readInfo(const std::string& path, const std::string& top) {
    // O_NOFOLLOW makes the open fail when the info file is a symbolic link.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buffer[8192];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (got <= 0)
        return std::nullopt;
    InfoFile info;
    bool hasPath = false;
    const std::string text(buffer, std::size_t(got));
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.rfind("Path=", 0) == 0) {
            info.original = unescaped(line.substr(5));
            // A relative path belongs to the volume: docs/a.txt under top /mnt/usb becomes
            // /mnt/usb/docs/a.txt.
            if (!info.original.empty() && info.original.front() != '/')
                info.original = (top == "/" ? "" : top) + "/" + info.original;
            hasPath = true;
        } else if (line.rfind("DeletionDate=", 0) == 0) {
            std::tm local{};
            // -1 lets mktime work out whether daylight saving time applied on that date.
            local.tm_isdst = -1;
            if (::strptime(line.c_str() + 13, "%Y-%m-%dT%H:%M:%S", &local))
                info.deleted = std::mktime(&local);
        }
        start = end + 1;
    }
    if (!hasPath)
        return std::nullopt;
    return info;
}

// The Trash folders that hold items from these folders' volumes, as far as they exist now, each with
// the folder a relative Path= is taken from.
std::map<std::string, std::string> existingTrashFolders(const std::vector<std::string>& folders) {
    std::map<std::string, std::string> found;
    const std::string home = XdgPaths::dataHome() + "/Trash";
    if (isPrivateFolderOfUser(home))
        found.emplace(home, "/");
    const std::string uid = std::to_string(::geteuid());
    std::map<dev_t, bool> seen;
    for (const auto& folder : folders) {
        const auto device = deviceOf(folder);
        // Folders sharing a device share a volume Trash, so the first one met stands for the rest.
        if (!device || !seen.emplace(*device, true).second)
            continue;
        const std::string top = topDirectory(folder, *device);
        const std::string base = top == "/" ? "" : top;
        // Both places are searched, since volumeTrash may have used either one at different times.
        for (const std::string& trash : {base + "/.Trash/" + uid, base + "/.Trash-" + uid}) {
            if (isPrivateFolderOfUser(trash) && !found.contains(trash))
                found.emplace(trash, top);
        }
    }
    return found;
}

} // namespace

std::string folderHolding(const std::string& trashedPath) {
    return parentOf(parentOf(trashedPath));
}

std::optional<std::string> restore(const std::string& trashedPath, const std::string& original) {
    const auto info = infoPathFor(trashedPath);
    if (!info)
        return errorText(EINVAL);
    // The .trashinfo goes only after the move has succeeded; if the move fails, the record of
    // where the item came from is kept.
    if (auto error = FileSystem::move(trashedPath, original))
        return error;
    ::unlink(info->c_str());
    return std::nullopt;
}

// Matches by exact string, so originals should have the form moveToTrash records: absolute, with
// the leading folders resolved.
Found find(const std::vector<std::string>& originals, std::time_t since) {
    Found result;
    std::map<std::string, bool> wanted;
    std::multimap<std::string, std::string> byName;
    std::vector<std::string> folders;
    for (const auto& original : originals) {
        wanted.emplace(original, true);
        // Claims carry the shortened name, so originals are indexed in that form too; several
        // originals in different folders may share one name, hence the multimap.
        byName.emplace(fittingName(nameOf(original)), original);
        folders.push_back(parentOf(original));
    }
    std::map<std::string, std::time_t> newest;
    for (const auto& [trash, top] : existingTrashFolders(folders)) {
        DIR* listing = ::opendir((trash + "/info").c_str());
        if (!listing)
            continue;
        std::vector<std::string> names;
        while (dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name.size() > infoSuffix.size() &&
                name.compare(name.size() - infoSuffix.size(), infoSuffix.size(), infoSuffix) == 0)
                names.push_back(name);
        }
        ::closedir(listing);
        for (const auto& name : names) {
            const std::string infoPath = trash + "/info/" + name;
            const std::string trashedName = name.substr(0, name.size() - infoSuffix.size());
            const std::string item = trash + "/files/" + trashedName;
            const auto info = readInfo(infoPath, top);
            if (!info) {
                // A trasher ended after claiming the name and before writing what it stands for: the
                // claim is known by its name and time, and no item ever arrived under it.
                struct stat claim {};
                // Accepts just an empty regular file, no older than since, with no item beside it;
                // an info file that has content but no path is skipped.
                if (::lstat(infoPath.c_str(), &claim) != 0 || !S_ISREG(claim.st_mode) || claim.st_size != 0 ||
                    claim.st_mtime < since || FileSystem::exists(item))
                    continue;
                for (const auto& unnumbered : unnumberedNames(trashedName)) {
                    const auto [first, last] = byName.equal_range(unnumbered);
                    for (auto match = first; match != last; ++match)
                        result.orphanInfoFiles[match->second].push_back(infoPath);
                }
                continue;
            }
            if (!wanted.contains(info->original) || info->deleted < since)
                continue;
            if (!FileSystem::exists(item)) {
                result.orphanInfoFiles[info->original].push_back(infoPath);
                continue;
            }
            auto known = newest.find(info->original);
            // The newest deletion wins whatever order readdir gives; on equal times the entry read
            // later replaces the earlier.
            if (known != newest.end() && known->second > info->deleted)
                continue;
            newest[info->original] = info->deleted;
            result.trashedPaths[info->original] = item;
        }
    }
    return result;
}

std::optional<std::string> trashFolderFor(const std::string& path) {
    auto item = itemPath(path);
    if (!item)
        return std::nullopt;
    auto location = locationFor(*item);
    if (!location)
        return std::nullopt;
    return location->trash;
}

Result moveToTrash(const std::string& path) {
    auto item = itemPath(path);
    if (!item)
        return {std::nullopt, errorText(path.empty() ? ENOENT : EINVAL)};
    struct stat info {};
    if (::lstat(item->c_str(), &info) != 0)
        return {std::nullopt, errorText(errno)};
    // Nothing can leave a read-only mount; asked anyway, the home Trash on the same file system
    // would answer "Invalid cross-device link", which says nothing the user can act on.
    if (isOnReadOnlyMount(parentOf(*item)))
        return {std::nullopt, errorText(EROFS)};
    auto location = locationFor(*item);
    if (!location)
        return {std::nullopt, "There is no Trash on this volume that the item can be moved to"};
    // The added slash keeps a sibling such as Trash-old from counting as inside Trash.
    if (item->rfind(location->trash + "/", 0) == 0 || *item == location->trash)
        return {std::nullopt, "The item is in the Trash already"};

    std::string originalPath = *item;
    // Skips top and its slash: /mnt/usb/docs/a.txt with top /mnt/usb is recorded as docs/a.txt.
    // With an empty top or "/" the path stays absolute.
    if (!location->top.empty() && location->top != "/")
        originalPath = item->substr(location->top.size() + 1);
    const std::string infoText =
        "[Trash Info]\nPath=" + escaped(originalPath) + "\nDeletionDate=" + deletionDate() + "\n";

    const std::string name = fittingName(nameOf(*item));
    TrashBatch* batch = TrashBatch::current();
    // After a.txt went in as numbers 1 and 2 in this batch, the next a.txt starts probing at 3.
    const std::string memoKey = location->trash + "/" + name;
    int first = 1;
    if (batch) {
        if (auto known = batch->nextNumbers.find(memoKey); known != batch->nextNumbers.end())
            first = known->second;
    }
    bool lookedAgain = false;
    for (int number = first;; ++number) {
        const std::string trashedName = candidateName(name, number);
        const std::string infoPath = location->trash + "/info/" + trashedName + infoSuffix;
        const std::string trashedPath = location->trash + "/files/" + trashedName;
        // The .trashinfo claims the name first, so two trashers never pick the same one.
        int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            // The Trash the batch found went away meanwhile: look for it (and make it) once more.
            if (errno == ENOENT && batch && !lookedAgain) {
                lookedAgain = true;
                auto again = locationFor(*item, true);
                if (again && again->trash == location->trash) {
                    // The loop's increment cancels this, so the same number is tried again in the
                    // remade folder.
                    --number;
                    continue;
                }
                // A different folder, or none, makes the paths, the recorded original and the memo
                // key stale, so everything starts over.
                return moveToTrash(path);
            }
            return {std::nullopt, errorText(errno)};
        }
        bool written = ::write(fd, infoText.data(), infoText.size()) == ssize_t(infoText.size());
        int writeError = errno;
        ::close(fd);
        if (!written) {
            ::unlink(infoPath.c_str());
            return {std::nullopt, errorText(writeError)};
        }
        // RENAME_NOREPLACE fails with EEXIST instead of replacing an item that lies in files
        // without a .trashinfo.
        int renamed = ::renameat2(AT_FDCWD, item->c_str(), AT_FDCWD, trashedPath.c_str(), RENAME_NOREPLACE);
        // EINVAL can mean that the file system does not support the flag. Plain rename would
        // overwrite, so it is tried only when the target does not exist.
        if (renamed != 0 && errno == EINVAL && !FileSystem::exists(trashedPath))
            renamed = ::rename(item->c_str(), trashedPath.c_str());
        if (renamed == 0) {
            if (batch) {
                batch->nextNumbers[memoKey] = number + 1;
                batch->lastTrashedPath = trashedPath;
            }
            return {trashedPath, std::nullopt};
        }
        int renameError = errno;
        ::unlink(infoPath.c_str());
        // A taken place in files moves on to the next number; the claim made for this one has been
        // removed above.
        if (renameError != EEXIST)
            return {std::nullopt, errorText(renameError)};
    }
}

} // namespace veltrip::Trash
