/*
 * Builds a bucket and looks up its folder name from the category given.
 */
#include "VeltripCore/Tidy/TidyBucket.h"

namespace veltrip::TidySort {

Bucket::Bucket(Category category, std::vector<std::string> paths)
    : category(category), folderName(TidySort::folderName(category)), paths(std::move(paths)) {}

} // namespace veltrip::TidySort
