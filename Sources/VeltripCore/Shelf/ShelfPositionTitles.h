#pragma once

#include "VeltripCore/Foundation/FileManagerName.h"
#include "VeltripCore/Shelf/ShelfDockGeometry.h"

#include <string>

// What the Shelf's positions are called where the user picks one (Settings and the Shelf's own
// menu), naming the file manager the Shelf docks beside.
namespace veltrip::ShelfPositionTitles {

std::string title(ShelfDockGeometry::Position position, const FileManagerName& fileManager);

} // namespace veltrip::ShelfPositionTitles
