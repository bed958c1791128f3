#include "VeltripCore/FileOps/ResultHUDTiming.h"

#include "VeltripCore/Foundation/Text.h"

#include <algorithm>

namespace veltrip::ResultHUDTiming {

double dismissDelay(std::string_view title, std::string_view detail, bool hasUndo) {
    // Reading time is about what the eye sees, so count user-perceived characters, not bytes.
    const auto characters = static_cast<double>(Text::characterCount(title) + Text::characterCount(detail));
    const double reading = characters / charactersPerSecond + glanceSeconds;
    const double floor = hasUndo ? undoFloor : plainFloor;
    const double ceiling = hasUndo ? undoCeiling : plainCeiling;
    return std::min(std::max(reading, floor), ceiling);
}

} // namespace veltrip::ResultHUDTiming
