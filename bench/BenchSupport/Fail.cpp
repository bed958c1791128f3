/*
 * Prints the reason on stderr and ends with status 1 through std::exit, so atexit handlers still
 * run.
 */
#include "BenchSupport/Fail.h"

#include <cstdlib>
#include <fmt/format.h>

namespace veltrip::bench {

void fail(const std::string& message) {
    fmt::print(stderr, "bench: {}\n", message);
    std::exit(1);
}

} // namespace veltrip::bench
