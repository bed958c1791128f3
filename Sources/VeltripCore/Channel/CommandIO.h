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

// The queue folder is a door into the app: both sides use it only when it is a real folder (not a
// link) owned by the user, and only the user may write in it.
namespace QueueFolder {

enum class State { usable, missing, refused };
struct Check {
    State state = State::missing;
    std::string refusal; // why it is refused
    unsigned mode = 0;   // its permission bits, when usable
};
using Log = std::function<void(const std::string& line)>;

// Checks the folder; one that others may write in is set to 0700 first, with a line to `log`.
Check prepare(const std::string& folder, const Log& log);

} // namespace QueueFolder

// "%020.6f-%@.json": creation time in seconds since 1970, then the id.
std::string queueFileName(const VTCommand& command);

// Writes the command into the queue folder (created 0700) atomically, then rings the doorbell,
// which it does in every case. A folder that is not the user's own is not written to.
FileWrite::Result enqueueFromExtension(const VTCommand& command, const QueueFolder::Log& log = {});
// The same write into `folder`, without the doorbell: the app puts back a command it did not start.
FileWrite::Result write(const VTCommand& command, const std::string& folder, const QueueFolder::Log& log);
void ringDoorbell();

// Reads and deletes every queued ".json" command of the app's queue folders, ordered by creation time.
std::vector<VTCommand> drainForApp();

// Installs `handler` as the process's only doorbell handler; it runs on `mainQueue`.
void observeDoorbell(MainQueue& mainQueue, std::function<void()> handler);

} // namespace veltrip::CommandIO
