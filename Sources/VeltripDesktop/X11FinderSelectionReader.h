#pragma once

#include "VeltripDesktop/FinderSelectionReader.h"
#include "VeltripDesktop/GlobalHotkeys.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace veltrip {

// The file manager's selection as it copies it: the copy keystroke goes to the file manager's front
// window (made active first when another window is), and the file list it puts on the clipboard is
// read; the clipboard then gets back everything it held before. A ping sent behind the keystroke
// tells when the window has handled it, so an empty selection is known without waiting out the
// bound. Main thread only.
namespace X11FinderSelectionReader {

// The file manager's front window on the display; none when it has none.
using FrontWindow = std::function<std::optional<std::uint32_t>()>;

// The topmost window, hidden ones aside, of the process that owns org.freedesktop.FileManager1 on
// the session bus (asked without starting it).
std::optional<std::uint32_t> fileManagerFrontWindow();

// A file manager with a selection takes the clipboard at once; one without leaves it alone, which a
// window that answers pings shows at once and any other only once this bound passes. Generous for a
// busy machine, where a starved file manager has been seen to take more than a second.
constexpr std::chrono::milliseconds defaultOwnerTimeout{2000};

// On the application's own X connection; without one, a reader that finds nothing selected.
// Keystrokes wait until no key of `hotkeys` is held down.
std::unique_ptr<FinderSelectionReader>
forApplication(GlobalHotkeys& hotkeys, FrontWindow frontWindow = fileManagerFrontWindow,
               std::chrono::milliseconds ownerTimeout = defaultOwnerTimeout);

} // namespace X11FinderSelectionReader

} // namespace veltrip
