#pragma once

#include <optional>
#include <string>
#include <string_view>

// The desktop's applications as its menus know them: desktop entries in the XDG data folders and
// the default handler of each type, as xdg-mime tells it.
namespace veltrip::DesktopApplications {

// The desktop file ID ("thunderbird.desktop") of the default handler of a MIME type or URL scheme
// type ("x-scheme-handler/mailto"); none when there is none, or xdg-mime cannot be run.
std::optional<std::string> defaultHandler(const std::string& mimeType);
// Where the entry of a desktop file ID lies, searching $XDG_DATA_HOME, then $XDG_DATA_DIRS; an ID's
// dashes may stand for subfolders ("kde-mail.desktop" in "kde/mail.desktop").
std::optional<std::string> entryPath(std::string_view desktopFileID);
// The Name of the [Desktop Entry] group of a desktop file's text, escapes resolved; none without one.
std::optional<std::string> entryName(std::string_view desktopFileText);
// The name the user knows the default handler of `mimeType` by: its entry's Name, else its ID
// without ".desktop". None when there is no handler, or its entry is not installed.
std::optional<std::string> defaultHandlerName(const std::string& mimeType);

} // namespace veltrip::DesktopApplications
