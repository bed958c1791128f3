#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace veltrip::FileOpExecutor {

// The file-system operations a file job uses, as replaceable function values, so the engine runs
// against the real disk or against substitutes.
struct FileOps {
    // What an operation that can fail gives: none on success, else the description of the failure.
    using Failure = std::optional<std::string>;

    std::function<bool(const std::string& path)> exists;
    std::function<Failure(const std::string& source, const std::string& destination)> move;
    std::function<Failure(const std::string& source, const std::string& destination)> copy;
    std::function<Failure(const std::string& path)> trash;
    std::function<Failure(const std::string& path)> remove;
    std::function<bool(const std::string& a, const std::string& b)> isSameFile;
    // Bytes of content, folders summed; none when the item cannot be measured.
    std::function<std::optional<std::int64_t>(const std::string& path)> byteSize;
    // The path with every symbolic link resolved, none when that cannot be known. Substitutes that
    // leave it alone make the into-self test compare texts only.
    std::function<std::optional<std::string>(const std::string& path)> canonicalPath =
        [](const std::string&) { return std::optional<std::string>(); };
    // The longest name the folder's volume takes, in bytes; a numbered Keep Both name is cut to it.
    std::function<std::size_t(const std::string& folder)> nameMax = [](const std::string&) {
        return std::size_t{255};
    };
    // Whether the folder is there and holds nothing: then no name in it is taken, and a job into a
    // folder it has just made asks about none of its names. Substitutes that leave it alone make every
    // name be looked up.
    std::function<bool(const std::string& folder)> isEmptyFolder = [](const std::string&) { return false; };
    // Puts a trashed item back where it was, never over anything, and drops its record in the Trash.
    // Substitutes that leave it unset get a plain `move` in its place.
    std::function<Failure(const std::string& trashed, const std::string& original)> restoreFromTrash;

    FileOps(std::function<bool(const std::string&)> exists,
            std::function<Failure(const std::string&, const std::string&)> move,
            std::function<Failure(const std::string&, const std::string&)> copy,
            std::function<Failure(const std::string&)> trash,
            std::function<bool(const std::string&, const std::string&)> isSameFile,
            std::function<std::optional<std::int64_t>(const std::string&)> byteSize,
            std::function<Failure(const std::string&)> remove);

    // The operations on the real disk (POSIX; trash as the freedesktop.org Trash layout has it). They
    // keep no state and may be called from several threads at once.
    static FileOps real();
};

} // namespace veltrip::FileOpExecutor
