/*
 * Stands in for a disk in tests of file operations. A map from path to size holds the items, and a
 * folder exists as long as something lies below it. The functions returned by ops() work on this
 * map: changes run through one method that logs the call, applies a planned failure or edits the
 * map. A mutex guards the shared state, and the object must outlive the functions it hands out.
 */
#include "Fakes/FakeFileSystem.h"

#include "VeltripCore/References/ReferenceFormat.h"

namespace veltrip::testing {

namespace {

// The slash check keeps "/a/bc" from counting as below "/a/b". The root does not work as a folder
// here, since the character after its slash is a name.
bool isAtOrBelow(const std::string& path, const std::string& folder) {
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

} // namespace

void FakeFileSystem::add(const std::string& path, std::int64_t size) {
    std::lock_guard guard(mutex_);
    items_[ReferenceFormat::stripTrailingSlashes(path)] = size;
}

bool FakeFileSystem::has(const std::string& path) const {
    std::lock_guard guard(mutex_);
    return hasLocked(path);
}

// The caller must already hold the mutex.
bool FakeFileSystem::hasLocked(const std::string& path) const {
    std::string stripped = ReferenceFormat::stripTrailingSlashes(path);
    if (stripped == "/")
        return true;
    // Goes through the items because a folder need not have an entry of its own: "/a" exists once
    // "/a/x" does.
    for (const auto& [item, size] : items_) {
        if (isAtOrBelow(item, stripped))
            return true;
    }
    return false;
}

std::vector<std::string> FakeFileSystem::calls() const {
    std::lock_guard guard(mutex_);
    return calls_;
}

void FakeFileSystem::failNext(const std::string& operation, const std::string& path,
                              const std::string& error) {
    std::lock_guard guard(mutex_);
    // The path must be written just as the operation will receive it, since trailing slashes are
    // not stripped for this lookup.
    failures_[operation + " " + path] = error;
}

void FakeFileSystem::addLink(const std::string& link, const std::string& target) {
    std::lock_guard guard(mutex_);
    links_[link] = target;
}

FileOpExecutor::FileOps::Failure FakeFileSystem::change(const std::string& operation, const std::string& from,
                                                        const std::string& to) {
    std::lock_guard guard(mutex_);
    // Logged before the failure check, so failed attempts appear in the calls too. An empty target
    // marks an operation on a single path.
    calls_.push_back(to.empty() ? operation + " " + from : operation + " " + from + " -> " + to);
    auto failure = failures_.find(operation + " " + from);
    if (failure != failures_.end()) {
        std::string error = failure->second;
        // A planned failure works once. It returns before the items are touched, so a retry finds
        // them unchanged.
        failures_.erase(failure);
        return error;
    }
    std::string source = ReferenceFormat::stripTrailingSlashes(from);
    // New paths are collected first and added after the loop, so the loop does not meet its own
    // results. Moving "/a" to "/b" turns "/a/x" into "/b/x".
    std::map<std::string, std::int64_t> moved;
    for (auto it = items_.begin(); it != items_.end();) {
        if (isAtOrBelow(it->first, source)) {
            if (!to.empty())
                moved[to + it->first.substr(source.size())] = it->second;
            if (operation != "copy") {
                it = items_.erase(it);
                continue;
            }
        }
        ++it;
    }
    items_.insert(moved.begin(), moved.end());
    return std::nullopt;
}

FileOpExecutor::FileOps FakeFileSystem::ops() {
    FileOpExecutor::FileOps ops(
        [this](const std::string& path) { return has(path); },
        [this](const std::string& from, const std::string& to) { return change("move", from, to); },
        [this](const std::string& from, const std::string& to) { return change("copy", from, to); },
        [this](const std::string& path) { return change("trash", path, ""); },
        [](const std::string& a, const std::string& b) {
            return ReferenceFormat::stripTrailingSlashes(a) == ReferenceFormat::stripTrailingSlashes(b);
        },
        [this](const std::string& path) -> std::optional<std::int64_t> {
            // The hook runs before the lock is taken, so it can call back into this object.
            // Without a value from it, the stored size decides.
            if (measureDestination) {
                if (auto measured = measureDestination(path))
                    return measured;
            }
            std::lock_guard guard(mutex_);
            auto found = items_.find(ReferenceFormat::stripTrailingSlashes(path));
            // A negative stored size stands for an item that exists but cannot be measured.
            if (found == items_.end() || found->second < 0)
                return std::nullopt;
            return found->second;
        },
        [this](const std::string& path) { return change("remove", path, ""); });
    ops.canonicalPath = [this](const std::string& path) -> std::optional<std::string> {
        std::lock_guard guard(mutex_);
        // The first link at or above the path replaces that part once: with "/l" linked to "/t",
        // "/l/x" becomes "/t/x". The result is not resolved again.
        for (const auto& [link, target] : links_) {
            if (isAtOrBelow(path, link))
                return target + path.substr(link.size());
        }
        return path;
    };
    return ops;
}

} // namespace veltrip::testing
