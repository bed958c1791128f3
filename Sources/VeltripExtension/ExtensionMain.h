#pragma once

#include "VeltripPlatform/FinderSyncHost.h"

#include <functional>

namespace veltrip {
class VTFinderSync;
}

namespace veltrip::ExtensionMain {

// Shows the menu of the given kind at the pointer and runs the chosen item; the program's exit status.
// The popup lives in a program of its own (InstallLayout::popupProgram), so that printing or choosing
// an item never loads a toolkit: without `popup`, a menu to be shown is handed over to that program
// whole.
using Popup = std::function<int(VTFinderSync& finderSync, FinderSyncHost::MenuKind kind, char* programName)>;

// The menu program's entry: reads what the file manager handed it, then shows, prints or runs the menu.
int run(int argc, char** argv, const Popup& popup = {});

} // namespace veltrip::ExtensionMain
