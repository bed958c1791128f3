#include "VeltripPlatform/FreedMemory.h"

#include <malloc.h>

namespace veltrip::FreedMemory {

namespace {

// glibc's own starting value for both limits.
constexpr int startingLimit = 128 * 1024;

} // namespace

void returnToSystem() {
    // Setting a limit at all is what keeps glibc from raising it.
    ::mallopt(M_MMAP_THRESHOLD, startingLimit);
    ::mallopt(M_TRIM_THRESHOLD, startingLimit);
}

} // namespace veltrip::FreedMemory
