#include "VeltripCore/Shelf/Shelf.h"

#include "VeltripCore/Foundation/Text.h"

#include <unordered_set>

namespace veltrip::Shelf {

std::vector<std::string> normalize(const std::vector<std::string>& paths) {
    std::vector<std::string> result;
    std::unordered_set<std::string> seen;
    for (const auto& path : paths) {
        std::string trimmedPath = Text::trimmed(path);
        if (trimmedPath.empty() || !seen.insert(trimmedPath).second)
            continue;
        result.push_back(std::move(trimmedPath));
    }
    return result;
}

} // namespace veltrip::Shelf
