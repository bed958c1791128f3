#pragma once

#include <string>

namespace veltrip::testing {

// Asks the session bus's file manager (org.freedesktop.FileManager1) to run `method` ("ShowItems",
// "ShowFolders") on `path`, and waits for its answer: the bus starts the file manager on the first
// call, and a window is on its way once it has answered.
void callFileManager(const char* method, const std::string& path);

} // namespace veltrip::testing
