#pragma once

#include <optional>
#include <string>
#include <string_view>

// "file:" URIs as the desktop hands them over: the file manager's selection and folder, the
// clipboard's file lists, drops and window locations.
namespace veltrip::FileURI {

// The local path a "file:" URI names ("file:///a/b%20c/" → "/a/b c"), its bytes exactly as encoded,
// whether or not they are UTF-8, trailing slashes dropped ("/" stays). The authority may be absent
// ("file:/a"), empty or "localhost". None for another scheme, a remote host (the path would name a
// local file that is not the one meant), a relative path, a query or fragment (a file name holds
// "?" and "#" only escaped, so anything after them would be cut off a different file's name), a
// control character in the text, a broken escape, or an escaped "/" or NUL, which no file name holds.
std::optional<std::string> localPath(std::string_view uri);

// "file://" and the absolute path with every byte escaped but letters, digits, "-", ".", "_", "~"
// and "/": any bytes, UTF-8 or not, travel exactly ("/a/b c" → "file:///a/b%20c").
std::string fromPath(std::string_view path);

} // namespace veltrip::FileURI
