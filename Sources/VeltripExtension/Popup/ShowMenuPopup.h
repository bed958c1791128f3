#pragma once

#include "VeltripPlatform/FinderSyncHost.h"

namespace veltrip {

class VTFinderSync;

// The popup program's part of the menu program: the menu as a Qt popup at the pointer, and the chosen
// item run. Only this part loads Qt.
int showMenuPopup(VTFinderSync& finderSync, FinderSyncHost::MenuKind kind, char* programName);

} // namespace veltrip
