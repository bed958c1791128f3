#pragma once

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unordered_map>

namespace veltrip {

// Many items trashed one after another on one thread: while a batch is alive, each volume's Trash
// folder is looked for (and made) once, not once per item, and a name trashed before in the batch is
// not probed again from its first number. Batches nest; the innermost one counts.
class TrashBatch {
public:
    TrashBatch();
    ~TrashBatch();
    TrashBatch(const TrashBatch&) = delete;
    TrashBatch& operator=(const TrashBatch&) = delete;

    // This thread's batch; none outside one.
    static TrashBatch* current();

    struct Folder {
        std::string trash;
        std::string top; // the folder a relative Path= is taken from; empty for the home Trash
    };
    // The Trash folder of each volume found so far.
    std::map<dev_t, Folder> folders;
    // By the Trash folder and the item's name: the number to try first for the next item of that name.
    std::unordered_map<std::string, int> nextNumbers;
    // Where the last item trashed in the batch now lies; none until one was trashed.
    std::optional<std::string> lastTrashedPath;

private:
    TrashBatch* outer_;
};

} // namespace veltrip
