#pragma once

#include "VeltripCore/SmartSelect/SmartSelectCriteria.h"
#include "VeltripCore/SmartSelect/SmartSelectPlan.h"
#include "VeltripCore/SmartSelect/SmartSelectSource.h"

#include <vector>

// The matcher behind Select Matching: marks each item as matched, filtered out, missing, or (when
// the pattern does not compile) invalid. It reads no file; the window plans again on every edit.
namespace veltrip::SmartSelect {

// One row per source, in order. A pattern that does not compile, or that cannot finish its search
// in a name, makes every row invalid and nothing else is tested. Missing items are "missing",
// unless only missing items are asked for: then they are the matches and every other item is
// filtered out.
Plan plan(const std::vector<Source>& sources, const Criteria& criteria);
// The plan of the same items under other criteria, in place: what `plan` gives for the sources of
// `plan`'s rows, without a second copy of a folder's worth of items.
void replan(Plan& plan, const Criteria& criteria);

} // namespace veltrip::SmartSelect
