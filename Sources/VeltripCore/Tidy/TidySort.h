#pragma once

#include "VeltripCore/SmartSelect/SmartSelectSource.h"
#include "VeltripCore/Tidy/TidyCategory.h"
#include "VeltripCore/Tidy/TidyPlan.h"

#include <optional>
#include <vector>

// The planner behind Tidy Folder: sorts a folder's loose files into category buckets by the
// extension of their names, without touching the disk.
namespace veltrip::TidySort {

// None for an item that stays put: a missing item, a folder, a hidden name. Only the last
// extension counts, in any letter case; an image whose name begins with "screenshot" or
// "screen shot" is a screenshot; a name without a known extension is "other".
std::optional<Category> category(const SmartSelect::Source& source);

// The buckets in category order, each one's paths in the file manager's order (digits by value).
Plan plan(const std::vector<SmartSelect::Source>& sources);

} // namespace veltrip::TidySort
