/*
 * Searches a text for a fixed list of words and returns a copy of the first entry found.
 */
#include "OtherDesktopWords.h"

#include <array>

namespace veltrip::testing {

std::optional<std::string> otherDesktopWord(std::string_view text) {
    // The size must match the number of entries: a spare slot would hold an empty view, which is
    // found in any text.
    static constexpr std::array<std::string_view, 13> words = {"Finder",
                                                               "macOS",
                                                               "Mac OS",
                                                               "this Mac",
                                                               "System Settings",
                                                               "System Preferences",
                                                               "Privacy & Security",
                                                               "Login Items",
                                                               "\u2303" /* ⌃ */,
                                                               "\u2325" /* ⌥ */,
                                                               "\u2318" /* ⌘ */,
                                                               "\u21e7" /* ⇧ */,
                                                               "Apple Events"};
    // List order decides, not the place in the text: "Login Items in Finder" gives "Finder". The
    // match is by case and on parts of words too.
    for (const auto word : words) {
        if (text.find(word) != std::string_view::npos)
            return std::string(word);
    }
    return std::nullopt;
}

} // namespace veltrip::testing
