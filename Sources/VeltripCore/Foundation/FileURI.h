#pragma once

#include <optional>
#include <string>
#include <string_view>

// "file:" URIs as file managers hand them to scripts: the path percent-encoded, byte for byte.
namespace veltrip::FileURI {

// The local path a "file:" URI names ("file:///a/b%20c" → "/a/b c"; an empty host or "localhost"),
// its bytes exactly as encoded, whether or not they are UTF-8. None for another scheme, a remote
// host, a query or fragment, a broken escape, or an escaped "/" or NUL, which no file name holds.
std::optional<std::string> localPath(std::string_view uri);

} // namespace veltrip::FileURI
