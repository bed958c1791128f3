#pragma once

#include "VeltripCore/Tags/FinderTagsFileTags.h"
#include "VeltripCore/Tags/FinderTagsOperation.h"
#include "VeltripCore/Tags/FinderTagsPlan.h"

#include <string>
#include <string_view>
#include <vector>

// The rules for tag names and the planning of a tag change over files. Nothing here reads or writes
// a file: the caller brings each file's current names and writes the plan's `writes`.
namespace veltrip::FinderTags {

// How a copy applies the source's tags to each target.
enum class CopyMode { merge, replace };

// The form two names share when they are one tag: letter case ignored by full Unicode case folding
// ("Straße" and "STRASSE" are one tag), canonically equivalent spellings alike.
std::string tagKey(std::string_view name);

// Each name trimmed of white space and line breaks, empty names dropped, and a name dropped when an
// earlier kept one is the same ignoring letter case; order and letter case of the kept names stay.
std::vector<std::string> normalize(const std::vector<std::string>& names);

// Typed text split at commas and line feeds, then normalised: "Red, work ,,red\nBlue" gives Red,
// work, Blue.
std::vector<std::string> parse(std::string_view text);

// The names a file carries after the operation; `names` need not be normalised.
std::vector<std::string> apply(const Operation& operation, const std::vector<std::string>& names);

Plan plan(const std::vector<FileTags>& files, const Operation& operation);

// The source's names added to (merge) or put in place of (replace) each target's names.
Plan copyPlan(const std::vector<std::string>& sourceNames, const std::vector<FileTags>& targets,
              CopyMode mode);

} // namespace veltrip::FinderTags
