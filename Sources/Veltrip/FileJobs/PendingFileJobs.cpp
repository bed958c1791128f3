/*
 * Each ticket is settled once, by whichever takes the lock first: the job's own start, or a
 * withdrawal of all that still wait.
 */
#include "Veltrip/FileJobs/PendingFileJobs.h"

#include <algorithm>

namespace veltrip {

std::shared_ptr<PendingFileJobs::Ticket> PendingFileJobs::add(std::optional<CommandIO::Taken> origin) {
    auto ticket = std::make_shared<Ticket>(Ticket{std::move(origin), false});
    std::lock_guard guard(lock_);
    waiting_.push_back(ticket);
    return ticket;
}

bool PendingFileJobs::start(const std::shared_ptr<Ticket>& ticket) {
    std::lock_guard guard(lock_);
    std::erase(waiting_, ticket);
    // A withdrawal that came first has settled the ticket, and the job must not run.
    if (ticket->settled)
        return false;
    ticket->settled = true;
    return true;
}

std::vector<CommandIO::Taken> PendingFileJobs::withdrawAll() {
    std::lock_guard guard(lock_);
    std::vector<CommandIO::Taken> commands;
    for (const auto& ticket : waiting_) {
        ticket->settled = true;
        if (!ticket->origin)
            continue;
        // Jobs queued from one command share its id: origins a, a, b give back a, b.
        const auto& id = ticket->origin->command.id;
        if (std::none_of(commands.begin(), commands.end(),
                         [&](const CommandIO::Taken& each) { return each.command.id == id; }))
            commands.push_back(*ticket->origin);
    }
    waiting_.clear();
    return commands;
}

} // namespace veltrip
