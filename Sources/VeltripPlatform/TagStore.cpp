/*
 * Keeps a file's tags as one comma-separated value in an extended attribute of that file. Writing
 * replaces the whole value, and failures come back as text in the result.
 */
#include "VeltripPlatform/TagStore.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace veltrip {

namespace {

constexpr const char* attributeName = "user.xdg.tags";

std::string systemText(int error) {
    char buffer[256];
    // The GNU strerror_r may return a constant string and leave `buffer` untouched, so its result
    // is what counts.
    return strerror_r(error, buffer, sizeof buffer);
}

// Empty pieces are dropped: "a,,b," gives a and b. After the last piece `start` becomes size() +
// 1, which ends the loop.
std::vector<std::string> split(const std::string& value) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= value.size()) {
        auto end = value.find(',', start);
        if (end == std::string::npos)
            end = value.size();
        if (end > start)
            names.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

} // namespace

TagStore::Names TagStore::read(const std::string& path) const {
    // The value can grow between asking its size and reading it; ask again then.
    for (;;) {
        ssize_t size = ::getxattr(path.c_str(), attributeName, nullptr, 0);
        if (size < 0) {
            // The file has no such attribute, which means no tags and is not an error.
            if (errno == ENODATA)
                return {};
            return {{}, systemText(errno)};
        }
        std::string value(static_cast<std::size_t>(size), '\0');
        ssize_t got = ::getxattr(path.c_str(), attributeName, value.data(), value.size());
        if (got < 0) {
            if (errno == ERANGE)
                continue;
            if (errno == ENODATA)
                return {};
            return {{}, systemText(errno)};
        }
        // The value may have shrunk since its size was asked; leftover zero bytes would otherwise
        // end up in the last tag.
        value.resize(static_cast<std::size_t>(got));
        return {split(value), std::nullopt};
    }
}

// Every name is checked before the attribute is touched, so a refused list leaves the stored tags
// as they were.
TagStore::Error TagStore::write(const std::string& path, const std::vector<std::string>& names) const {
    std::string value;
    for (const auto& name : names) {
        if (name.empty())
            return "A tag name cannot be empty.";
        if (name.find(',') != std::string::npos)
            return fmt::format(
                "The tag name \u201c{}\u201d holds a comma, which tags stored in {} cannot hold.", name,
                attributeName);
        if (!value.empty())
            value += ',';
        value += name;
    }
    if (value.empty()) {
        // ENODATA means there was nothing to remove, so clearing an untagged file succeeds.
        if (::removexattr(path.c_str(), attributeName) != 0 && errno != ENODATA)
            return systemText(errno);
        return std::nullopt;
    }
    if (::setxattr(path.c_str(), attributeName, value.data(), value.size(), 0) != 0)
        return systemText(errno);
    return std::nullopt;
}

} // namespace veltrip
