/*
 * Fills the set of file-system functions a job runs on, from the caller's values or, in `real`,
 * from the platform layer. The constructor takes seven operations; the other four members keep
 * their defaults until assigned, which `real` does after construction.
 */
#include "VeltripCore/FileOps/FileOps.h"

#include "VeltripPlatform/FileSystem.h"
#include "VeltripPlatform/Trash.h"
#include "VeltripPlatform/VolumeNames.h"

namespace veltrip::FileOpExecutor {

// Move and copy share one type, as do trash and remove, so a call that swaps either pair still
// compiles. Remove is the last argument, though its member is declared right after trash.
FileOps::FileOps(std::function<bool(const std::string&)> exists,
                 std::function<Failure(const std::string&, const std::string&)> move,
                 std::function<Failure(const std::string&, const std::string&)> copy,
                 std::function<Failure(const std::string&)> trash,
                 std::function<bool(const std::string&, const std::string&)> isSameFile,
                 std::function<std::optional<std::int64_t>(const std::string&)> byteSize,
                 std::function<Failure(const std::string&)> remove)
    : exists(std::move(exists)), move(std::move(move)), copy(std::move(copy)), trash(std::move(trash)),
      remove(std::move(remove)), isSameFile(std::move(isSameFile)), byteSize(std::move(byteSize)) {}

FileOps FileOps::real() {
    FileOps ops(
        FileSystem::exists, FileSystem::move, FileSystem::copy,
        [](const std::string& path) { return Trash::moveToTrash(path).error; }, FileSystem::isSameFile,
        FileSystem::byteSize, FileSystem::remove);
    ops.canonicalPath = FileSystem::canonicalPath;
    ops.nameMax = VolumeNames::nameMax;
    ops.isEmptyFolder = FileSystem::isEmptyFolder;
    ops.restoreFromTrash = Trash::restore;
    return ops;
}

} // namespace veltrip::FileOpExecutor
