/*
 * Takes the current and the peak resident size from the kernel's /proc files for this process, and
 * resets the peak there.
 */
#include "BenchSupport/ResidentMemory.h"

#include "BenchSupport/Fail.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace veltrip::bench {

ResidentMemory ResidentMemory::read() {
    ResidentMemory memory;
    std::ifstream status("/proc/self/status");
    std::string line;
    bool sawNow = false;
    bool sawPeak = false;
    while (std::getline(status, line)) {
        long long kilobytes = 0;
        // The space in the pattern matches any run of blanks, including the tab the kernel puts
        // after the colon.
        if (std::sscanf(line.c_str(), "VmRSS: %lld kB", &kilobytes) == 1) {
            // The kernel's kB are units of 1024 bytes.
            memory.now = kilobytes * 1024;
            sawNow = true;
        } else if (std::sscanf(line.c_str(), "VmHWM: %lld kB", &kilobytes) == 1) {
            memory.peak = kilobytes * 1024;
            sawPeak = true;
        }
    }
    // Both lines are required, since a zero left in place would pass for a measurement.
    if (!sawNow || !sawPeak)
        fail("cannot read the resident memory from /proc/self/status");
    return memory;
}

void ResidentMemory::resetPeak() {
    // "5" resets the peak resident size to the current one (Linux 4.0 and later).
    std::FILE* file = std::fopen("/proc/self/clear_refs", "w");
    const bool reset = file != nullptr && std::fputs("5", file) >= 0;
    // The text is buffered, so a refusal by the kernel may show only when fclose flushes it. The
    // file is closed before `reset` is looked at, so it is closed after a failed fputs too.
    if (file == nullptr || std::fclose(file) != 0 || !reset)
        fail(std::string("cannot reset the peak resident memory: ") + std::strerror(errno));
}

} // namespace veltrip::bench
