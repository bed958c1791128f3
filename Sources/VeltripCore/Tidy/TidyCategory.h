#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <array>
#include <optional>
#include <string_view>

namespace veltrip::TidySort {

// The folder a loose file is sorted into, by its extension.
enum class Category { screenshots, images, documents, archives, audio, video, code, other };

// The order of the buckets in every plan.
inline constexpr std::array<Category, 8> allCategories{
    Category::screenshots, Category::images, Category::documents, Category::archives,
    Category::audio,       Category::video,  Category::code,      Category::other};

// "Screenshots", "Images", "Documents", "Archives", "Audio", "Video", "Code", "Other": the folder's
// name, also the category's text.
std::string_view folderName(Category category);

} // namespace veltrip::TidySort

namespace veltrip {

std::string_view toString(TidySort::Category category);
// Exactly the eight folder names.
template <> std::optional<TidySort::Category> fromString<TidySort::Category>(std::string_view text);

} // namespace veltrip
