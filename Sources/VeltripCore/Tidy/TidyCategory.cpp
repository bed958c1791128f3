/*
 * Maps categories to folder names and back. The switch in folderName is the one place for the
 * names, so changing one changes both the folder and the text that toString gives and fromString
 * accepts.
 */
#include "VeltripCore/Tidy/TidyCategory.h"

namespace veltrip::TidySort {

std::string_view folderName(Category category) {
    switch (category) {
    case Category::screenshots:
        return "Screenshots";
    case Category::images:
        return "Images";
    case Category::documents:
        return "Documents";
    case Category::archives:
        return "Archives";
    case Category::audio:
        return "Audio";
    case Category::video:
        return "Video";
    case Category::code:
        return "Code";
    case Category::other:
        return "Other";
    }
    return "Other";
}

} // namespace veltrip::TidySort

namespace veltrip {

std::string_view toString(TidySort::Category category) {
    return TidySort::folderName(category);
}

template <> std::optional<TidySort::Category> fromString<TidySort::Category>(std::string_view text) {
    // The match is exact, so "images" gives none. A category left out of allCategories could not
    // be read back.
    for (auto category : TidySort::allCategories) {
        if (TidySort::folderName(category) == text)
            return category;
    }
    return std::nullopt;
}

} // namespace veltrip
