#pragma once

#include <optional>
#include <string>

// The day a photo was taken, from the date-time text of its metadata ("2024:03:15 10:20:30").
namespace veltrip::ExifDate {

// "YYYY-MM-DD", or none when the text holds no usable date. The time is not looked at, and the day
// is not checked against the length of its month.
std::optional<std::string> dayToken(const std::optional<std::string>& exifDateTime);

} // namespace veltrip::ExifDate
