/*
 * Turns the mode control's raw number into a mode and tells how that mode is shown and whether it
 * takes text.
 */
#include "VeltripCore/Tags/TagEditorMode.h"

namespace veltrip::TagEditor {

std::optional<Mode> modeFromRaw(long long raw) {
    // The upper bound is the last enumerator's value, so a mode added to the enum has to raise it
    // too.
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<Mode>(raw);
}

std::string_view label(Mode mode) {
    switch (mode) {
    case Mode::add:
        return "Add";
    case Mode::set:
        return "Set";
    case Mode::remove:
        return "Remove";
    case Mode::clear:
        return "Clear";
    }
    return "Add";
}

bool usesText(Mode mode) {
    return mode != Mode::clear;
}

} // namespace veltrip::TagEditor
