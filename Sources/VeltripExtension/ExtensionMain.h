#pragma once

namespace veltrip::ExtensionMain {

// The menu program's entry: reads what the file manager handed it, then shows, prints or runs the menu.
int run(int argc, char** argv);

} // namespace veltrip::ExtensionMain
