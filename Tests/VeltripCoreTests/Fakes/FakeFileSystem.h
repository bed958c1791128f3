#pragma once

#include "VeltripCore/FileOps/FileOps.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veltrip::testing {

// An in-memory file system behind `FileOps`: items are paths with sizes, a folder's contents are
// the items below its path. Records every changing call, and fails the ones it is told to.
class FakeFileSystem {
public:
    void add(const std::string& path, std::int64_t size = 0);
    bool has(const std::string& path) const;
    std::vector<std::string> calls() const;

    // The next call of `operation` ("move", "copy", "trash", "remove") on `path` (its first
    // argument) fails with `error`.
    void failNext(const std::string& operation, const std::string& path, const std::string& error);
    // Symbolic links for `canonicalPath`: a path beginning with `link` resolves to `target`.
    void addLink(const std::string& link, const std::string& target);

    // Measures destinations through this when set (the live byte watch reads them).
    std::function<std::optional<std::int64_t>(const std::string& path)> measureDestination;

    FileOpExecutor::FileOps ops();

private:
    FileOpExecutor::FileOps::Failure change(const std::string& operation, const std::string& from,
                                            const std::string& to);
    bool hasLocked(const std::string& path) const;

    mutable std::mutex mutex_;
    std::map<std::string, std::int64_t> items_;
    std::vector<std::string> calls_;
    std::map<std::string, std::string> failures_;
    std::map<std::string, std::string> links_;
};

} // namespace veltrip::testing
