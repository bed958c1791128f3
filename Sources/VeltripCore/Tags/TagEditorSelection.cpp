/*
 * Puts the selection's tags into one line of text, those on every file before those on some.
 */
#include "VeltripCore/Tags/TagEditorSelection.h"

namespace veltrip::TagEditor {

std::string Selection::description() const {
    if (fileCount == 0)
        return "No files selected.";
    if (common.empty() && partial.empty())
        return "No tags on the selection.";
    std::string line = "Current tags: ";
    // Shared by both loops, so a comma also separates the last common tag from the first partial
    // one, and none leads the line.
    bool first = true;
    auto append = [&](const std::string& text) {
        if (!first)
            line += ", ";
        line += text;
        first = false;
    };
    for (const auto& name : common)
        append(name);
    for (const auto& name : partial)
        append(name + " (some)");
    return line;
}

} // namespace veltrip::TagEditor
