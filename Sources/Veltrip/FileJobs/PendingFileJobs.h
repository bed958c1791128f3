#pragma once

#include "VeltripCore/Channel/CommandIO.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace veltrip {

// The file jobs queued and not started yet, each with the command it came from, if any, as taken from
// the queue. A quit on a signal withdraws them all, so none starts, and puts their commands back in the
// command queue: what was queued stays queued for the next start.
class PendingFileJobs {
public:
    struct Ticket {
        std::optional<CommandIO::Taken> origin;
        bool settled = false; // started, or withdrawn
    };

    std::shared_ptr<Ticket> add(std::optional<CommandIO::Taken> origin);
    // On the job's thread, as the job is about to run: false when it was withdrawn.
    bool start(const std::shared_ptr<Ticket>& ticket);
    // Withdraws every job not started yet; the commands they came from, each once, in queue order.
    std::vector<CommandIO::Taken> withdrawAll();

private:
    std::mutex lock_;
    std::vector<std::shared_ptr<Ticket>> waiting_;
};

} // namespace veltrip
