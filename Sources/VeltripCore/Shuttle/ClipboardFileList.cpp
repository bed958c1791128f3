/*
 * Reads local paths from two clipboard text formats. Both entry points split the text with lines
 * and pass the URIs to localPaths, which keeps their order and any duplicates; the GNOME form
 * first has its leading verb checked and removed.
 */
#include "VeltripCore/Shuttle/ClipboardFileList.h"

#include "VeltripCore/Foundation/FileURI.h"
#include "VeltripCore/Foundation/Text.h"

namespace veltrip::ClipboardFileList {

namespace {

// A URI list's lines end in CRLF.
std::vector<std::string_view> lines(std::string_view text) {
    auto result = Text::lines(text);
    for (auto& line : result)
        if (line.ends_with('\r'))
            line.remove_suffix(1);
    return result;
}

std::vector<std::string> localPaths(const std::vector<std::string_view>& uris) {
    std::vector<std::string> paths;
    for (const auto uri : uris) {
        // The empty test must come first, since front() on an empty view is undefined.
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
    // Both verbs give the same result, so the caller cannot tell a cut from a copy here.
    if (all.empty() || (all.front() != "copy" && all.front() != "cut"))
        return {};
    all.erase(all.begin());
    return localPaths(all);
}

} // namespace veltrip::ClipboardFileList
