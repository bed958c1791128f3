#include "VeltripCore/FileOps/LinkTargets.h"

#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/References/ReferenceFormat.h"
#include "VeltripPlatform/FileSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace veltrip::LinkTargets {

namespace {

using MovedTo = std::unordered_map<std::string, std::string>;

std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start < path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Where an item went: its own move, or the move of a folder it lay in.
std::string whereItIsNow(const std::string& path, const MovedTo& movedTo) {
    for (std::string ancestor = path;;) {
        if (auto found = movedTo.find(ancestor); found != movedTo.end())
            return found->second + path.substr(ancestor.size());
        if (ancestor == "/")
            return path;
        ancestor = ReferenceFormat::parent(ancestor);
    }
}

// The relative text that leads from inside `folder` to `target`; both absolute and standardized.
std::string relativeText(const std::string& folder, const std::string& target) {
    const auto from = components(folder);
    const auto to = components(target);
    std::size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    std::string text;
    for (std::size_t i = common; i < from.size(); ++i)
        text += text.empty() ? ".." : "/..";
    for (std::size_t i = common; i < to.size(); ++i) {
        if (!text.empty())
            text += '/';
        text += to[i];
    }
    return text.empty() ? "." : text;
}

// Where a relative text leads from inside the folder of the link at `linkPath`.
std::string leadsTo(const std::string& linkPath, std::string_view text) {
    return FileSystem::standardizedPath(ReferenceFormat::parent(linkPath) + "/" + std::string(text));
}

std::optional<std::string> retargeted(std::string_view text, const Move& link, const MovedTo& movedTo,
                                      const std::optional<std::string>& earlier) {
    if (text.empty() || text.front() == '/')
        return std::nullopt;
    const std::string target = whereItIsNow(leadsTo(link.from, text), movedTo);
    if (leadsTo(link.to, text) == target)
        return std::nullopt;
    if (earlier && !earlier->empty() && earlier->front() != '/' && leadsTo(link.to, *earlier) == target)
        return earlier;
    std::string after = relativeText(FileSystem::standardizedPath(ReferenceFormat::parent(link.to)), target);
    // A trailing slash says the target must be a folder: that stays as it was.
    if (text.back() == '/' && after.back() != '/')
        after += '/';
    return after;
}

MovedTo movedTo(const std::vector<Move>& moves) {
    MovedTo map;
    map.reserve(moves.size());
    for (const auto& move : moves)
        map.emplace(FileSystem::standardizedPath(move.from), FileSystem::standardizedPath(move.to));
    return map;
}

// The moves that left a symbolic link where they ended, with the text it holds. A tidy of a
// hundred thousand files has few links or none: its bucket folders are read once each, and only the
// links in them are asked for their text.
std::vector<std::pair<const Move*, std::string>> movedLinks(const std::vector<Move>& moves) {
    std::unordered_map<std::string, std::vector<const Move*>> byFolder;
    for (const auto& move : moves)
        byFolder[ReferenceFormat::parent(move.to)].push_back(&move);
    std::vector<std::pair<const Move*, std::string>> links;
    for (const auto& [folder, inFolder] : byFolder) {
        std::optional<std::unordered_set<std::string>> names;
        if (inFolder.size() >= folderReadFrom)
            names = FileSystem::linkNames(folder);
        for (const Move* move : inFolder) {
            if (names && !names->contains(ReferenceFormat::name(move->to)))
                continue;
            if (auto text = FileSystem::linkTarget(move->to))
                links.emplace_back(move, std::move(*text));
        }
    }
    // In the order of the moves, as the log lines and the undo go.
    std::sort(links.begin(), links.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return links;
}

} // namespace

std::optional<std::string> retargeted(std::string_view text, const Move& link, const std::vector<Move>& moves,
                                      const std::optional<std::string>& earlier) {
    return retargeted(text, link, movedTo(moves), earlier);
}

std::vector<Repointed> keepAfterMoves(const std::vector<Move>& moves, std::string_view logPrefix,
                                      const EarlierText& earlier) {
    const auto links = movedLinks(moves);
    if (links.empty())
        return {};
    const MovedTo map = movedTo(moves);
    std::vector<Repointed> repointed;
    for (const auto& [move, text] : links) {
        const auto after = retargeted(text, *move, map, earlier ? earlier(move->to) : std::nullopt);
        if (!after)
            continue;
        if (auto error = FileSystem::pointLink(move->to, *after)) {
            VTLog::write(fmt::format("{}: link {} could not be pointed at {} instead of {}: {}", logPrefix,
                                     move->to, *after, text, *error));
            continue;
        }
        VTLog::write(fmt::format("{}: link {} now leads to {} (was {})", logPrefix, move->to, *after, text));
        repointed.push_back({move->to, text});
    }
    return repointed;
}

} // namespace veltrip::LinkTargets
