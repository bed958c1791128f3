/*
 * Reads an extension's state from the registry tool's listing. The output is cut into trimmed,
 * non-empty lines, and the marks that start them are then looked for in a fixed order over all
 * lines, so the order of the lines does not matter.
 */
#include "VeltripCore/SetupHealth/FinderSyncExtensionStatus.h"

#include "VeltripCore/Foundation/Text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace veltrip {

namespace {

// Length of the line break starting at `at`, or 0. Besides the ASCII breaks, NEL (U+0085) and the
// line and paragraph separators (U+2028, U+2029) end a line too.
std::size_t breakLength(std::string_view text, std::size_t at) {
    const char c = text[at];
    if (c == '\n' || c == '\v' || c == '\f' || c == '\r')
        return 1;
    const auto rest = text.substr(at);
    // These breaks are matched as their UTF-8 bytes, hence the lengths 2 and 3.
    if (rest.starts_with("\xc2\x85"))
        return 2;
    if (rest.starts_with("\xe2\x80\xa8") || rest.starts_with("\xe2\x80\xa9"))
        return 3;
    return 0;
}

std::vector<std::string> trimmedLines(std::string_view output) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t at = 0;
    const auto take = [&](std::size_t end) {
        auto line = Text::trimmed(output.substr(start, end - start));
        if (!line.empty())
            lines.push_back(std::move(line));
    };
    while (at < output.size()) {
        if (const auto length = breakLength(output, at)) {
            take(at);
            // "\r\n" counts as two breaks; the empty line between them is dropped by take().
            at += length;
            start = at;
        } else {
            ++at;
        }
    }
    // The last line may have no break after it.
    take(output.size());
    return lines;
}

} // namespace

FinderSyncExtensionStatus parsePlugInKitElection(std::string_view output, std::string_view bundleID) {
    const auto lines = trimmedLines(output);
    if (lines.empty())
        return FinderSyncExtensionStatus::notFound;
    const auto anyStartsWith = [&](std::string_view prefix) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.starts_with(prefix); });
    };
    // One enabled line outweighs the rest: a "-" line followed by a "+" line gives enabled.
    if (anyStartsWith("+") || anyStartsWith("!"))
        return FinderSyncExtensionStatus::enabled;
    if (anyStartsWith("-"))
        return FinderSyncExtensionStatus::disabled;
    if (anyStartsWith("="))
        return FinderSyncExtensionStatus::superseded;
    // Every line starts with an empty prefix, so an empty identifier must be ruled out first.
    if (!bundleID.empty() && anyStartsWith(bundleID))
        return FinderSyncExtensionStatus::presentWithoutElection;
    return FinderSyncExtensionStatus::unknown;
}

} // namespace veltrip
