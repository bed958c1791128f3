/*
 * Reduces a metadata date-time text to a day token by splitting twice: first into words, then the
 * first word into year, month and day. Each part must have its exact width and lie in range,
 * otherwise there is no token.
 */
#include "VeltripCore/Rename/ExifDate.h"

#include "VeltripCore/Foundation/Text.h"

#include <fmt/format.h>

#include <string_view>
#include <vector>

namespace veltrip::ExifDate {

namespace {

std::vector<std::string_view> pieces(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> found;
    std::size_t start = 0;
    // When the text ends without a separator, `end` is clamped to the size and `start` moves past
    // it, ending the loop. Runs of separators yield no empty pieces.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
        if (end > start)
            found.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return found;
}

// Exactly `width` ASCII digits.
std::optional<int> number(std::string_view piece, std::size_t width) {
    // The fixed width also keeps the sum below from overflowing: callers ask for four digits at
    // most.
    if (piece.size() != width)
        return std::nullopt;
    int value = 0;
    for (const char c : piece) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::optional<std::string> dayToken(const std::optional<std::string>& exifDateTime) {
    if (!exifDateTime)
        return std::nullopt;
    // `words` and `parts` are views into this string, so it must outlive them.
    const std::string text = Text::trimmed(*exifDateTime);
    // "2024-03-15T10:20:30" gives "2024-03-15" and "10:20:30"; only the first is used.
    const auto words = pieces(text, " Tt");
    if (words.empty())
        return std::nullopt;
    const auto parts = pieces(words.front(), ":-");
    if (parts.size() != 3)
        return std::nullopt;
    const auto year = number(parts[0], 4);
    const auto month = number(parts[1], 2);
    const auto day = number(parts[2], 2);
    // Rejects the all-zero date "0000:00:00", whose digits alone would pass.
    if (!year || !month || !day || *year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    return fmt::format("{:04d}-{:02d}-{:02d}", *year, *month, *day);
}

} // namespace veltrip::ExifDate
