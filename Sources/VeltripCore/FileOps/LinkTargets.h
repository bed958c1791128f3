#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A symbolic link with a relative target leads somewhere else once it is moved to another folder:
// "photo.jpg" beside it becomes whatever "photo.jpg" stands in the new folder. These keep moved links
// leading to the items they led to, also where those items moved in the same job.
namespace veltrip::LinkTargets {

// One item a job moved, from one path to the other.
struct Move {
    std::string from;
    std::string to;

    bool operator==(const Move&) const = default;
};

// A link a job pointed anew, and the text it held before.
struct Repointed {
    std::string link; // where the link stands now
    std::string before;

    bool operator==(const Repointed&) const = default;
};

// Texts links held once, by the path they stand at now; none for a link that has none.
using EarlierText = std::function<std::optional<std::string>(const std::string& link)>;

// The text a link that held `text` needs after its move `link` so that it leads to the same item as
// before, which itself went wherever `moves` took it; "." and ".." are taken as text, as the link's
// own folders are real ones. None when the text may stay: an absolute target, or one that still
// leads there as it is ("./photo.jpg" moved along with photo.jpg). Where the link's `earlier` text
// leads there too, that one is given, so an undo writes back the very text a job replaced.
std::optional<std::string> retargeted(std::string_view text, const Move& link, const std::vector<Move>& moves,
                                      const std::optional<std::string>& earlier = std::nullopt);

// From this many items moved into one folder, the folder's entries are read once for the links
// among them instead of asking each item.
inline constexpr std::size_t folderReadFrom = 1000;

// Points every moved relative link anew (FileSystem::pointLink), with one log line
// "<prefix>: link <path> now leads to <text> (was <old text>)" each, or one saying why it could not;
// returns the links it pointed anew.
std::vector<Repointed> keepAfterMoves(const std::vector<Move>& moves, std::string_view logPrefix,
                                      const EarlierText& earlier = nullptr);

} // namespace veltrip::LinkTargets
