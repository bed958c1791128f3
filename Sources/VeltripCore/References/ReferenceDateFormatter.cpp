/*
 * Formats dates through one ICU formatter that all calls share, built by the first; if ICU makes
 * none, the date's own description is returned.
 */
#include "VeltripCore/References/ReferenceDateFormatter.h"

#include <unicode/datefmt.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace veltrip::ReferenceDateFormatter {

std::string string(Date date) {
    static std::mutex lock;
    static const std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort));
    if (!formatter)
        return date.description();
    icu::UnicodeString text;
    {
        std::lock_guard guard(lock);
        // ICU counts in milliseconds: 1.5 seconds go in as 1500.
        formatter->format(date.unixSeconds() * 1000.0, text);
    }
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

} // namespace veltrip::ReferenceDateFormatter
