/*
 * Builds the label of a Shelf position by putting the file manager's name between a side word and
 * a bracketed hint; the floating label names no file manager.
 */
#include "VeltripCore/Shelf/ShelfPositionTitles.h"

namespace veltrip::ShelfPositionTitles {

std::string title(ShelfDockGeometry::Position position, const FileManagerName& fileManager) {
    using enum ShelfDockGeometry::Position;
    const std::string beside = fileManager.inTitle();
    switch (position) {
    case right:
        return "Beside " + beside + " (Right)";
    case left:
        return "Beside " + beside + " (Left)";
    case bottom:
        return "Below " + beside + " (Bottom)";
    case top:
        return "Above " + beside + " (Top)";
    case floating:
        // Shares the final return with values outside the enum, so there is a label on each path.
        break;
    }
    return "Separate Window (Drag Anywhere)";
}

} // namespace veltrip::ShelfPositionTitles
