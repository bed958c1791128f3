/*
 * Gives each preview state its fixed label; a value outside the enum falls past the switch and
 * reads as "Ready".
 */
#include "VeltripCore/Images/ImageToolsRowState.h"

namespace veltrip::ImageTools {

std::string_view displayText(RowState state) {
    switch (state) {
    case RowState::ready:
        return "Ready";
    case RowState::missing:
        return "Missing";
    case RowState::unsupported:
        return "Not an image";
    case RowState::unchanged:
        return "Already that format";
    }
    return "Ready";
}

} // namespace veltrip::ImageTools
