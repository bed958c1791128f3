#pragma once

#include "VeltripCore/Channel/VTCommand.h"

#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/MainQueue.h"
#include "VeltripPlatform/PrivateFolder.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The channel from the menu program to the app: one JSON file per command in the queue folder, then
// a ring of the doorbell.
namespace veltrip::CommandIO {

// The queue folder is a door into the app: both sides use it only when it is a real folder (not a
// link) owned by the user, and only the user may write in it.
namespace QueueFolder {

using State = PrivateFolder::State;
using Check = PrivateFolder::Check;
using Log = PrivateFolder::Log;

// Checks the folder; one that others may write in is set to 0700 first, with a line to `log`.
Check prepare(const std::string& folder, const Log& log);

} // namespace QueueFolder

// The largest command taken in. A file manager hands a selection over in its argument list or its
// environment, which the kernel holds to 6 MiB together (three quarters of the largest stack it
// sizes them by); JSON's escapes write a name at most six times its length. Anything larger is no
// selection, and reading it whole would stall the app and fill its memory.
inline constexpr std::size_t maxCommandBytes = std::size_t(64) << 20;

// "%020.6f-%@.json": creation time in seconds since 1970, then the id.
std::string queueFileName(const VTCommand& command);

// Writes the command into the queue folder (created 0700) atomically, then rings the doorbell,
// which it does in every case. A folder that is not the user's own is not written to, and a command
// larger than the app takes in is not written.
FileWrite::Result enqueueFromExtension(const VTCommand& command, const QueueFolder::Log& log = {});
// The same write into `folder`, without the doorbell.
FileWrite::Result write(const VTCommand& command, const std::string& folder, const QueueFolder::Log& log);
void ringDoorbell();

// A command taken from the queue. Its file stays on the disk, renamed out of the queue's way to
// `file` ("<name>.taken"), until its job has started or it is not going to run (`release`), so that
// a command taken in is not lost when the app ends where nothing can catch it.
struct Taken {
    VTCommand command;
    std::string file;
};
// A queue file deleted without being run, and why.
struct Dropped {
    std::string path;
    std::string reason;
};
struct Intake {
    std::vector<Taken> taken; // ordered by creation time
    std::vector<Dropped> dropped;
};

// Takes every queued ".json" command of the app's queue folders, ordered by creation time; files that
// are no readable command are deleted (one log line each).
Intake takeForApp();
// The commands an earlier run of the app took and never released, ordered by creation time.
Intake takenEarlier();
// The command's file goes: its job has started, or it will not run.
void release(const Taken& taken);
// The command goes back into the queue, for the next drain or the next start. Whether it is there.
FileWrite::Result putBack(const Taken& taken);

// Takes and releases at once: reads and deletes every queued ".json" command of the app's queue
// folders, ordered by creation time.
std::vector<VTCommand> drainForApp();

// Installs `handler` as the process's only doorbell handler; it runs on `mainQueue`.
void observeDoorbell(MainQueue& mainQueue, std::function<void()> handler);

} // namespace veltrip::CommandIO
