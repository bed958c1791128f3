#pragma once

#include <optional>
#include <string>
#include <string_view>

// File URLs as the desktop hands them over (drops, the file manager's window locations).
namespace veltrip::FileURL {

// The absolute path of a "file:" URL, percent escapes decoded and trailing slashes dropped ("/"
// stays). None for text that is no URL, another scheme, a host other than localhost (the path
// would name a local file that is not the one meant), a relative path, a control character or a
// bad escape.
std::optional<std::string> path(std::string_view url);

} // namespace veltrip::FileURL
