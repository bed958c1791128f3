#include "VeltripCore/Shuttle/ClipboardFileList.h"

#include "VeltripCore/Foundation/FileURI.h"

namespace veltrip::ClipboardFileList {

namespace {

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        result.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return result;
}

std::vector<std::string> localPaths(const std::vector<std::string_view>& uris) {
    std::vector<std::string> paths;
    for (const auto uri : uris) {
        if (uri.empty() || uri.front() == '#')
            continue;
        if (auto path = FileURI::localPath(uri); path && !path->empty())
            paths.push_back(std::move(*path));
    }
    return paths;
}

} // namespace

std::vector<std::string> fromURIList(std::string_view text) {
    return localPaths(lines(text));
}

std::vector<std::string> fromGnomeCopiedFiles(std::string_view text) {
    auto all = lines(text);
    if (all.empty() || (all.front() != "copy" && all.front() != "cut"))
        return {};
    all.erase(all.begin());
    return localPaths(all);
}

} // namespace veltrip::ClipboardFileList
