/*
 * Carries out what the Shelf does with the files behind its items: showing and opening them,
 * passing images on, copying to the Desktop, saving dropped image data and reopening a saved set.
 * The actions that take items or ids pass over items listed in missingItemIDs_. Desktop copies are
 * queued on desktopCopies_ with their own copies of the paths, and report back through the main
 * queue, where a weak pointer tells whether the model still lives. A dropped image joins the Shelf
 * only after its file has been written.
 */
#include "Veltrip/Shelf/ShelfModel.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripCore/Foundation/ChildPath.h"
#include "VeltripCore/Foundation/Uuid.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripPlatform/FileWrite.h"

#include <QMimeDatabase>

#include <ctime>
#include <sys/stat.h>

namespace veltrip {

namespace {

// The first free name for a copy of `name` in the folder: the name itself, then "{base} copy",
// "{base} copy 2"… with the extension kept. Something standing there, even a dangling link, takes the
// name.
std::string uniqueDesktopDestination(const std::string& name, const std::string& folder) {
    std::string candidate = childPath(folder, name);
    if (!FileSystem::exists(candidate))
        return candidate;
    const auto parts = FileOp::splitName(name);
    // splitName gives the extension without its dot. An empty one adds no dot either, so
    // "Makefile" becomes "Makefile copy" and not "Makefile copy.".
    const std::string dotExtension = parts.ext.empty() ? "" : "." + parts.ext;
    candidate = childPath(folder, parts.stem + " copy" + dotExtension);
    // Counting starts at 2 because the unnumbered copy is the first. With "a.txt" and "a copy.txt"
    // taken, this tries "a copy 2.txt", then "a copy 3.txt", until a name is free.
    for (long long counter = 2; FileSystem::exists(candidate); ++counter)
        candidate = childPath(folder, parts.stem + " copy " + std::to_string(counter) + dotExtension);
    return candidate;
}

// Copying a folder that holds the Desktop into the Desktop would copy the copy.
bool holdsFolder(const std::string& item, const std::string& folder) {
    if (!FileSystem::isDirectory(item))
        return false;
    // Both paths are resolved first, so that a symbolic link cannot hide that one folder lies
    // inside the other. If either cannot be resolved the answer is false and the copy is
    // attempted.
    const auto itemPath = FileSystem::canonicalPath(item);
    const auto folderPath = FileSystem::canonicalPath(folder);
    return itemPath && folderPath && FileOp::isMoveIntoSelf(*itemPath, *folderPath);
}

std::string localStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    // The result is 15 characters, eight digits, a hyphen and six digits, so it fits the buffer
    // with its terminator. It has no slash or colon, which suits a file name.
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

} // namespace

void ShelfModel::reveal(const Shelf::Item& item) {
    if (missingItemIDs_.count(item.id) > 0)
        return;
    services_.workspace.activateFileViewerSelecting({item.path});
}

void ShelfModel::openInFinder(const Shelf::Item& item) {
    if (missingItemIDs_.count(item.id) > 0)
        return;
    services_.workspace.open(item.path);
}

bool ShelfModel::isImage(const Shelf::Item& item) const {
    if (missingItemIDs_.count(item.id) > 0 || FileSystem::isDirectory(item.path))
        return false;
    const std::string extension = FileOp::splitName(ReferenceFormat::name(item.path)).ext;
    if (extension.empty())
        return false;
    const QMimeDatabase database;
    // The name is made up, since only the extension counts: the file's contents are not read. An
    // image saved without an extension has already been turned away above.
    const QMimeType type = database.mimeTypeForFile(
        QStringLiteral("file.") + QString::fromStdString(extension), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return false;
    if (type.name().startsWith(QStringLiteral("image/")))
        return true;
    // Some image formats have a type name outside "image/" but inherit from a type within it; the
    // ancestors catch those.
    for (const auto& ancestor : type.allAncestors()) {
        if (ancestor.startsWith(QStringLiteral("image/")))
            return true;
    }
    return false;
}

void ShelfModel::runImageTools(const std::set<std::string>& ids) {
    std::vector<std::string> paths;
    // Walking items_ instead of ids keeps the paths in Shelf order and drops ids that are no
    // longer on the Shelf.
    for (const auto& item : items_) {
        if (ids.count(item.id) > 0 && isImage(item))
            paths.push_back(item.path);
    }
    if (!paths.empty() && onImageTools)
        onImageTools(paths);
}

void ShelfModel::copyToDesktop(const std::set<std::string>& ids) {
    std::vector<std::string> paths;
    for (const auto& item : items_) {
        if (ids.count(item.id) > 0 && missingItemIDs_.count(item.id) == 0)
            paths.push_back(item.path);
    }
    if (paths.empty())
        return;
    const std::string desktop = services_.desktopDir();
    if (desktop.empty() || !FileSystem::isDirectory(desktop)) {
        VTLog::write("shelf desktop-copy: no Desktop directory");
        return;
    }
    desktopCopies_.async([paths, desktop, copy = services_.copy, &mainQueue = services_.mainQueue,
                          alive = std::weak_ptr<ShelfModel*>(lifetime_)] {
        std::vector<std::string> copies;
        for (const auto& path : paths) {
            const std::string name = ReferenceFormat::name(path);
            if (holdsFolder(path, desktop)) {
                VTLog::write("shelf desktop-copy FAILED " + name + ": it holds the Desktop folder");
                continue;
            }
            // The name is chosen just before each copy, not for all at once. Two items called
            // "a.txt" from different folders then become "a.txt" and "a copy.txt", because the
            // second sees the first.
            const std::string destination = uniqueDesktopDestination(name, desktop);
            // A returned value is the error text; an empty one means success. One failed item does
            // not stop the rest.
            if (const auto error = copy(path, destination)) {
                VTLog::write("shelf desktop-copy FAILED " + name + ": " + *error);
                continue;
            }
            copies.push_back(destination);
            VTLog::write("shelf desktop-copy: " + ReferenceFormat::name(destination));
        }
        if (copies.empty())
            return;
        // The main queue outlives the model; the workspace is reached only while the model lives.
        mainQueue.async([alive, copies] {
            if (auto model = alive.lock())
                (*model)->services_.workspace.activateFileViewerSelecting(copies);
        });
    });
}

void ShelfModel::afterDesktopCopies(std::function<void()> done) {
    // The job queues behind the copies already asked for, then hands done to the main queue. This
    // relies on desktopCopies_ running its jobs in order.
    desktopCopies_.async(
        [&mainQueue = services_.mainQueue, done = std::move(done)] { mainQueue.async(done); });
}

std::optional<std::string> ShelfModel::addDroppedImage(const std::string& data,
                                                       const std::string& fileExtension) {
    // The extension becomes part of a file name: it must not lead out of the folder.
    if (fileExtension.find('/') != std::string::npos || fileExtension.find('\0') != std::string::npos) {
        VTLog::write("shelf drop image save FAILED: the file extension is not a plain name");
        return std::nullopt;
    }
    const std::string folder = SharedPaths::appSupportDir() + "/Dropped Images";
    if (const auto made = FileWrite::makeFolders(folder); !made.ok) {
        VTLog::write("shelf drop image save FAILED: " + made.error);
        return std::nullopt;
    }
    // The stamp only tells seconds apart, so eight characters of a fresh UUID keep two images
    // dropped within the same second from sharing a name.
    const std::string path =
        folder + "/Dropped Image " + localStamp() + " " + Uuid::make().substr(0, 8) + "." + fileExtension;
    if (const auto written = FileWrite::atomically(path, data); !written.ok) {
        VTLog::write("shelf drop image save FAILED: " + written.error);
        return std::nullopt;
    }
    add({path});
    return path;
}

void ShelfModel::reopenWorkspace(const ShelfSets::ShelfSet& set) {
    const auto plan = ShelfSets::reopenPlan(set, exists, [](const std::string& path) {
        // stat follows symbolic links, so a link to a folder counts as a folder; a path that
        // cannot be examined does not.
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    });
    VTLog::write(plan.logLine());
    for (const auto& path : plan.openPaths)
        services_.workspace.open(path);
    if (!plan.revealPaths.empty())
        services_.workspace.activateFileViewerSelecting(plan.revealPaths);
}

} // namespace veltrip
