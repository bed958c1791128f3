#include "VeltripDesktop/VipsRuntime.h"

#include <vips/vips.h>

#include <algorithm>
#include <mutex>

namespace veltrip::VipsRuntime {

namespace {

constexpr int maximumWorkers = 2;

void dropWarning(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

} // namespace

bool start() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        started = vips_init("veltrip") == 0;
        // A damaged file makes a decoder warn once per row or tile it cannot read, tens of thousands of
        // lines on the agent's error stream; the failure itself reaches the user as the item's result.
        g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, dropWarning, nullptr);
        // Every image is read once: no result is worth keeping a file open or pixels in memory for.
        vips_cache_set_max(0);
        // Each worker holds rows of the source as wide as the image: on a many-core machine a huge
        // image would take hundreds of megabytes for little more speed.
        vips_concurrency_set(std::min(vips_concurrency_get(), maximumWorkers));
    });
    return started;
}

} // namespace veltrip::VipsRuntime
