#include "VeltripDesktop/VipsRuntime.h"

#include <vips/vips.h>

#include <mutex>

namespace veltrip::VipsRuntime {

bool start() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        started = vips_init("veltrip") == 0;
        // Every image is read once: no result is worth keeping a file open or pixels in memory for.
        vips_cache_set_max(0);
    });
    return started;
}

} // namespace veltrip::VipsRuntime
