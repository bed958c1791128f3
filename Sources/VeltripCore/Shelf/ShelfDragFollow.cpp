/*
 * Finds files that changed place during a drag by comparing their identities before and after.
 * identities takes the first snapshot and its map is later handed to moved, which looks for each
 * vanished path under the same name in the drop folder and accepts it only when isSameFile agrees.
 * Disk access goes through the caller's Identify.
 */
#include "VeltripCore/Shelf/ShelfDragFollow.h"

namespace veltrip::ShelfDragFollow {

namespace {

std::string lastComponent(std::string path) {
    // "/a/b/" gives "b". The size check keeps "/" whole, which then gives an empty name that moved
    // skips.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path.substr(path.rfind('/') + 1);
}

bool isSameFile(const FileIdentity& was, const FileIdentity& now) {
    if (was.device == now.device)
        return was.inode == now.inode;
    // Another volume: a move there copies and keeps the size and modification time.
    return was.size == now.size && was.modifiedSeconds == now.modifiedSeconds;
}

} // namespace

std::map<std::string, FileIdentity> identities(const std::vector<std::string>& paths,
                                               const Identify& identify) {
    std::map<std::string, FileIdentity> result;
    for (const auto& path : paths)
        if (auto identity = identify(path))
            result.emplace(path, *identity);
    return result;
}

std::vector<Moved> moved(const std::map<std::string, FileIdentity>& before,
                         const std::optional<std::string>& dropFolder, const Identify& identify) {
    std::vector<Moved> result;
    if (!dropFolder || dropFolder->empty())
        return result;
    // The root becomes empty so that joining gives "/name", not "//name".
    const std::string folder = *dropFolder == "/" ? std::string() : *dropFolder;
    for (const auto& [path, was] : before) {
        const std::string name = lastComponent(path);
        const std::string candidate = folder + "/" + name;
        // A path that still identifies was not moved, so it is skipped even if the drop folder now
        // holds a file of that name.
        if (name.empty() || candidate == path || identify(path))
            continue;
        if (const auto now = identify(candidate); now && isSameFile(was, *now))
            result.push_back({path, candidate});
    }
    return result;
}

} // namespace veltrip::ShelfDragFollow
