#pragma once

#include <functional>
#include <string>
#include <sys/stat.h>

// A folder that is a door into the app (the command queue, the records of jobs under way): what lies
// in it is acted on only when the folder is a real folder (not a link) owned by the user that only
// the user may write in, and each file is the user's own regular file, not writable by others and
// not reached through a link.
namespace veltrip::PrivateFolder {

enum class State { usable, missing, refused };
struct Check {
    State state = State::missing;
    std::string refusal; // why it is refused
    unsigned mode = 0;   // its permission bits, when usable
};
using Log = std::function<void(const std::string& line)>;

// Checks the folder; one that others may write in is set to 0700 first, with a line to `log` that
// begins with `logPrefix` (a feature's "queue:" or "recovery:").
Check prepare(const std::string& folder, const Log& log, const std::string& logPrefix);

// A file of such a folder, opened for reading without following a link, with what fstat says of it;
// `fd` is -1 and `refusal` says why when it is not the user's own regular file or others may write
// it. The caller closes `fd`.
struct OpenedFile {
    int fd = -1;
    struct stat info {};
    bool statted = false; // whether `info` holds the file's status
    std::string refusal;
};
OpenedFile openOwnFile(const std::string& path);

} // namespace veltrip::PrivateFolder
