#pragma once

#include <functional>
#include <string>
#include <vector>

// Which items to show in the file manager for a list of paths that may have moved or vanished
// since they were recorded.
namespace veltrip::RevealTargets {

using ExistsPredicate = std::function<bool(const std::string& path)>;

// Each path normalised once, in order: the item itself when something is there, else its parent
// folder when that still exists, else nothing.
std::vector<std::string> resolve(const std::vector<std::string>& paths, const ExistsPredicate& exists);

} // namespace veltrip::RevealTargets
