#pragma once

#include <string>
#include <string_view>

namespace veltrip::Favorites {

// The canonical text of a folder path: trimmed of white space and line breaks, trailing "/" removed
// while more than one character remains ("/" stays "/"). Nothing else changes: no tilde expansion,
// no resolving of "." or "..", no case folding.
std::string normalizePath(std::string_view path);

// The name shown for a folder without a label of its own: the last component of the normalised
// path ("/" for the root), "iCloud Drive" for the cloud-documents folder, "Destination" for nothing.
std::string defaultLabel(std::string_view path);

} // namespace veltrip::Favorites
