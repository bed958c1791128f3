/*
 * Builds a path and tag list pair, cleaning the path but leaving the names untouched.
 */
#include "VeltripCore/Tags/FinderTagsFileTags.h"

#include "VeltripCore/References/ReferenceFormat.h"

namespace veltrip::FinderTags {

FileTags::FileTags(std::string_view path, std::vector<std::string> tagNames)
    : path(ReferenceFormat::stripTrailingSlashes(path)), tagNames(std::move(tagNames)) {}

} // namespace veltrip::FinderTags
