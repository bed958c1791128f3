#pragma once

#include "VeltripCore/Tidy/TidyCategory.h"

#include <string>
#include <vector>

namespace veltrip::TidySort {

// One category's files and the folder they move into.
struct Bucket {
    Category category = Category::other;
    std::string folderName; // the category's folder name
    std::vector<std::string> paths;

    Bucket(Category category, std::vector<std::string> paths);

    bool operator==(const Bucket&) const = default;
};

} // namespace veltrip::TidySort
