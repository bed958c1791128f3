#pragma once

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

// The text a link that held `text` needs after its move `link` so that it leads to the same item as
// before, which itself went wherever `moves` took it; "." and ".." are taken as text, as the link's
// own folders are real ones. None when the text may stay: an absolute target, or the same text.
std::optional<std::string> retargeted(std::string_view text, const Move& link,
                                      const std::vector<Move>& moves);

// Points every moved relative link anew (FileSystem::pointLink), with one log line
// "<prefix>: link <path> now leads to <text> (was <old text>)" each, or one saying why it could not.
void keepAfterMoves(const std::vector<Move>& moves, std::string_view logPrefix);

} // namespace veltrip::LinkTargets
