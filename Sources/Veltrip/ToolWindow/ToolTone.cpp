/*
 * Picks the colour for a tone from the palette passed in; a value outside the three cases gets the
 * plain window text colour.
 */
#include "Veltrip/ToolWindow/ToolTone.h"

#include "Veltrip/StatusWordColor.h"

namespace veltrip {

QColor toolToneColor(ToolTone tone, const QPalette& palette) {
    switch (tone) {
    case ToolTone::label:
        return palette.color(QPalette::WindowText);
    case ToolTone::secondary:
        return StatusWordColor::secondaryLabel(palette);
    case ToolTone::red:
        return StatusWordColor::red(palette);
    }
    return palette.color(QPalette::WindowText);
}

} // namespace veltrip
