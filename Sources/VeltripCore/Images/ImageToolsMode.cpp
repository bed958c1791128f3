/*
 * Compares the number with each listed mode instead of casting it, so 2 or -1 never becomes a
 * `Mode`.
 */
#include "VeltripCore/Images/ImageToolsMode.h"

namespace veltrip::ImageTools {

std::optional<Mode> modeFromRaw(int raw) {
    for (auto mode : allModes) {
        if (static_cast<int>(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

} // namespace veltrip::ImageTools
