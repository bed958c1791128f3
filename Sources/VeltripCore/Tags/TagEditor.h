#pragma once

#include "VeltripCore/Tags/FinderTags.h"
#include "VeltripCore/Tags/TagEditorMode.h"
#include "VeltripCore/Tags/TagEditorSelection.h"

#include <string>
#include <string_view>
#include <vector>

// The model behind the Edit Tags panel, over the tag planner. Touches no file.
namespace veltrip::TagEditor {

// The typed names parsed and put into the mode's operation; Clear ignores the text.
FinderTags::Operation operation(Mode mode, std::string_view text);

// Tags compared ignoring letter case, shown as first written, in order of first appearance.
Selection selection(const std::vector<FinderTags::FileTags>& files);

// "No files selected.", "2 of 3 files will change." or "No changes - add leaves every file as-is."
std::string statusLine(const FinderTags::Plan& plan);

} // namespace veltrip::TagEditor
