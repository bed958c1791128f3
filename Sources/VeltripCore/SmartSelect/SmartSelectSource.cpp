/*
 * Builds an item from facts already read, stripping trailing slashes from the path so that the
 * matcher can take the name from what follows the last slash.
 */
#include "VeltripCore/SmartSelect/SmartSelectSource.h"

#include "VeltripCore/References/ReferenceFormat.h"

namespace veltrip::SmartSelect {

Source::Source(std::string_view path, bool exists, bool isDirectory, std::optional<std::int64_t> byteSize,
               std::optional<Date> modifiedAt, std::vector<std::string> tagNames)
    : path(ReferenceFormat::stripTrailingSlashes(path)), exists(exists), isDirectory(isDirectory),
      byteSize(byteSize), modifiedAt(modifiedAt), tagNames(std::move(tagNames)) {}

} // namespace veltrip::SmartSelect
