#pragma once

// libvips, started once for the whole process by whichever image code needs it first.
namespace veltrip::VipsRuntime {

// False when the library could not start; image code then reports the file unreadable.
bool start();

} // namespace veltrip::VipsRuntime
