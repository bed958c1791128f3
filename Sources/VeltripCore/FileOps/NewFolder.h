#pragma once

#include <functional>
#include <string>
#include <string_view>

// Turns a folder name as the user typed it into a safe, free one.
namespace veltrip::NewFolder {

// Never empty: a name with nothing left but dots and blanks becomes "New Folder".
std::string sanitizedFolderName(std::string_view requested);
// The sanitised name, or the name followed by " 2", " 3", … (no extension split) when taken.
std::string uniqueFolderName(std::string_view requested,
                             const std::function<bool(const std::string& name)>& exists);

} // namespace veltrip::NewFolder
