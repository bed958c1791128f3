#pragma once

#include "VeltripCore/Channel/VTCommand.h"

#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/MainQueue.h"

#include <functional>
#include <string>
#include <vector>

// The channel from the menu program to the app: one JSON file per command in the queue folder, then
// a ring of the doorbell.
namespace veltrip::CommandIO {

// "%020.6f-%@.json": creation time in seconds since 1970, then the id.
std::string queueFileName(const VTCommand& command);

// Writes the command into the queue folder (created 0700) atomically, then rings the doorbell,
// which it does in every case.
FileWrite::Result enqueueFromExtension(const VTCommand& command);
void ringDoorbell();

// Reads and deletes every queued ".json" command of the app's queue folders, ordered by creation time.
std::vector<VTCommand> drainForApp();

// Installs `handler` as the process's only doorbell handler; it runs on `mainQueue`.
void observeDoorbell(MainQueue& mainQueue, std::function<void()> handler);

} // namespace veltrip::CommandIO
