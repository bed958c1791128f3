#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which folder an open-in or cd-command action works on, and the cd command for it.
namespace veltrip::OpenTarget {

// Nothing selected: the targeted folder. One item: itself when it is a folder, else its parent.
// Several: the targeted folder, else the first item's parent. None without selection or target.
std::optional<std::string> resolve(const std::vector<std::string>& selection,
                                   const std::optional<std::string>& targetedContainer,
                                   const std::function<bool(const std::string&)>& isDirectory);

// "cd '/path/it'\''s'": single-quoted, so no character of the folder name reaches the shell as syntax.
std::string cdCommand(std::string_view folder);

} // namespace veltrip::OpenTarget
