#pragma once

#include "VeltripDesktop/FinderSelectionReader.h"
#include "VeltripDesktop/GlobalHotkeys.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace veltrip {

// The file manager's selection as it copies it: the copy keystroke goes to the file manager's front
// window (made active first when another window is), and the file list it puts on the clipboard is
// read; the clipboard then gets back everything it held before. Main thread only.
namespace X11FinderSelectionReader {

// The file manager's front window on the display; none when it has none.
using FrontWindow = std::function<std::optional<std::uint32_t>()>;

// The topmost window, hidden ones aside, of the process that owns org.freedesktop.FileManager1 on
// the session bus (asked without starting it).
std::optional<std::uint32_t> fileManagerFrontWindow();

// On the application's own X connection; without one, a reader that finds nothing selected.
// Keystrokes wait until no key of `hotkeys` is held down.
std::unique_ptr<FinderSelectionReader> forApplication(GlobalHotkeys& hotkeys,
                                                      FrontWindow frontWindow = fileManagerFrontWindow);

} // namespace X11FinderSelectionReader

} // namespace veltrip
