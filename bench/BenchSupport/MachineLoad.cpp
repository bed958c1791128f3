/*
 * Reads the first three fields of /proc/loadavg as text, which keeps the kernel's own formatting,
 * and answers "load unknown" when they cannot be read.
 */
#include "BenchSupport/MachineLoad.h"

#include <fmt/format.h>

#include <fstream>
#include <thread>

namespace veltrip::bench {

std::string machineLoad() {
    std::ifstream averages("/proc/loadavg");
    std::string one, five, fifteen;
    if (!(averages >> one >> five >> fifteen))
        return "load unknown";
    return fmt::format("load {} {} {} of {} CPUs", one, five, fifteen, std::thread::hardware_concurrency());
}

} // namespace veltrip::bench
