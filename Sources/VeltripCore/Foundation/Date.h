#pragma once

#include <string>

// After <string>: Qt's moc cannot read <compare> when it is the first standard header it meets, as it
// is for any window header that includes a model holding dates.
#include <compare>

namespace veltrip {

// A point in time as seconds since 2001-01-01 00:00:00 UTC, the clock every stored record uses.
struct Date {
    double secondsSince2001 = 0;

    static constexpr double unixOffset = 978307200.0; // 1970 → 2001

    static Date fromUnix(double unixSeconds) { return Date{unixSeconds - unixOffset}; }
    static Date now();
    double unixSeconds() const { return secondsSince2001 + unixOffset; }
    // "2025-03-01 09:15:02 +0000": the default description of a date, in UTC.
    std::string description() const;

    auto operator<=>(const Date&) const = default;
};

} // namespace veltrip
