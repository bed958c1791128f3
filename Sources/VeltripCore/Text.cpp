/*
 * Converts UTF-8 to ICU's own strings and back for case mapping, normalization and counting, while
 * trimming and comparing read the UTF-8 bytes directly. Comparisons go through a collator kept per
 * thread. Where ICU reports a failure, comparing falls back to byte order, the canonical key to
 * the text itself and counting to code points, so the caller gets a result and no error.
 */
#include "VeltripCore/Text.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace veltrip::Text {

namespace {

// Bytes that are not valid UTF-8 become U+FFFD here, so text that passes through this and toUtf8
// does not keep them.
icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Null when ICU cannot create a collator. The outcome is kept for the life of the thread, so a
// failure is not tried again there.
icu::Collator* finderCollator() {
    // A collator is not safe to share between threads; each thread keeps its own.
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            return std::unique_ptr<icu::Collator>();
        made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        // Tertiary strength still tells letter case apart, but only after base letters and
        // accents: "a" and "A" are neighbours, not equals.
        made->setStrength(icu::Collator::TERTIARY);
        return made;
    }();
    return collator.get();
}

} // namespace

// Works on the UTF-8 bytes and returns a slice of them, so text that is not valid UTF-8 (a file name
// can be any bytes) keeps every byte instead of gaining replacement characters.
std::string trimmed(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        // A negative code point marks malformed bytes; stopping there keeps them in the result.
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c = 0;
        // With start as the lower bound, this pass cannot step back into white space already
        // stripped. For text that is all white space, start has reached the end and the loop does
        // not run.
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        end = previous;
    }
    return std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

bool isBlank(std::string_view text) {
    return trimmed(text).empty();
}

std::string lowercased(std::string_view text) {
    return toUtf8(fromUtf8(text).toLower(icu::Locale::getRoot()));
}

std::string uppercased(std::string_view text) {
    return toUtf8(fromUtf8(text).toUpper(icu::Locale::getRoot()));
}

// "e" followed by U+0301 and the single character U+00E9 both give U+00E9.
std::string canonicalKey(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::string(text);
    icu::UnicodeString normalized = nfc->normalize(fromUtf8(text), status);
    return U_FAILURE(status) ? std::string(text) : toUtf8(normalized);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    return canonicalKey(a) == canonicalKey(b);
}

// Zero means equal to the collator, not the same bytes: "file02" and "file2" compare equal, since
// digits count by value.
int finderCompare(std::string_view a, std::string_view b) {
    icu::Collator* collator = finderCollator();
    if (collator == nullptr)
        return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result =
        collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                              icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status))
        return a.compare(b);
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

std::size_t characterCount(std::string_view text) {
    icu::UnicodeString unicode = fromUtf8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return static_cast<std::size_t>(unicode.countChar32());
    breaks->setText(unicode);
    std::size_t count = 0;
    // The iterator now stands at boundary 0, and each later boundary closes one character. "e"
    // with a combining accent and then "x" has boundaries at 2 and 3, so the count is 2; empty
    // text has none and gives 0.
    breaks->first();
    while (breaks->next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

} // namespace veltrip::Text
