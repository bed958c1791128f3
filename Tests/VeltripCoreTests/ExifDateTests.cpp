/*
 * Checks how a date text from a photo is cut down to a year-month-day token, or to nothing when
 * its form or numbers do not fit.
 */
#include "VeltripCore/Rename/ExifDate.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

TEST(ExifDate, DayTokens) {
    struct Case {
        std::optional<std::string> text;
        std::optional<std::string> expected;
    };
    // Month and day are checked for range only, not against the calendar: February 31 passes,
    // month 13 and day 0 do not. Outer blanks are ignored, but a tab after the date is refused.
    const Case cases[] = {
        {"2024:03:15 10:20:30", "2024-03-15"},
        {"2024-03-15T10:20:30Z", "2024-03-15"},
        {"2024:03:15", "2024-03-15"},
        {" \n2024:03:15 10:20:30\n ", "2024-03-15"},
        {"2024:03:15t10", "2024-03-15"},
        {"2024:02:31 08:00:00", "2024-02-31"},
        {"2024::03:15", "2024-03-15"},
        {"0000:00:00 00:00:00", std::nullopt},
        {"2024:13:01", std::nullopt},
        {"2024:12:00", std::nullopt},
        {"2024:3:15", std::nullopt},
        {"24:03:15", std::nullopt},
        {"2024:03:15:07", std::nullopt},
        {"2024:03:15\t10:20:30", std::nullopt},
        {"٢٠٢٤:03:15", std::nullopt},
        {"+2024:03:15", std::nullopt},
        {"   ", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExifDate::dayToken(c.text), c.expected) << c.text.value_or("(none)");
}

} // namespace
} // namespace veltrip
