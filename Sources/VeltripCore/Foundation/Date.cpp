/*
 * Reads the system clock into a Date and writes a Date as UTC text, both through Unix seconds.
 */
#include "VeltripCore/Foundation/Date.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace veltrip {

Date Date::now() {
    using namespace std::chrono;
    const auto since1970 = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return fromUnix(static_cast<double>(since1970) / 1e6);
}

std::string Date::description() const {
    // Rounding down keeps times before 1970 in their own second: -0.5 gives -1, where a bare cast
    // gives 0.
    const std::time_t seconds = static_cast<std::time_t>(std::floor(unixSeconds()));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[40];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return buffer;
}

} // namespace veltrip
