#pragma once

#include <string>
#include <string_view>
#include <vector>

// The files a file manager puts on the clipboard when its selection is copied.
namespace veltrip::ClipboardFileList {

// The local paths of a "text/uri-list" (one URI a line, CRLF or LF, "#" lines are comments), in
// order, bytes exactly as encoded. Entries that are not local "file:" URIs are left out.
std::vector<std::string> fromURIList(std::string_view text);
// The same from GNOME's "x-special/gnome-copied-files": a first line "copy" or "cut", then one URI a
// line. Anything else gives no paths.
std::vector<std::string> fromGnomeCopiedFiles(std::string_view text);

} // namespace veltrip::ClipboardFileList
