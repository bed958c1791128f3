/*
 * Turns UTF-8 text into the forms used to compare, search, sort, cut and show it. Two routes run
 * through the code: scans that step over the bytes with ICU's U8 macros, and conversions through
 * icu::UnicodeString, where ill-formed bytes become U+FFFD. Where an ICU failure is checked for,
 * the result falls back to something plainer, such as byte order, lower-casing or the unchanged
 * text, and the caller is not told. The only state kept between calls is a pair of collators per
 * thread, each built on first use.
 */
#include "VeltripCore/Foundation/Text.h"

#include "VeltripPlatform/AsciiCase.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace veltrip::Text {

namespace {

// Ill-formed bytes come out as U+FFFD, so the original bytes cannot be had back from the result.
icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Plain ASCII needs no Unicode tables: case mapping is the ASCII one and every such text is already
// in every normal form. Tools that fold thousands of names per keystroke take this path.
bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Works only on decomposed text: a precomposed "é" is one letter and passes unchanged, while "e"
// followed by U+0301 loses the mark.
icu::UnicodeString withoutNonSpacingMarks(const icu::UnicodeString& text) {
    icu::UnicodeString out;
    for (int32_t at = 0; at < text.length();) {
        const UChar32 c = text.char32At(at);
        if (u_charType(c) != U_NON_SPACING_MARK)
            out.append(c);
        // A code point above U+FFFF takes two UTF-16 units, so the step is one or two.
        at += U16_LENGTH(c);
    }
    return out;
}

icu::Collator* finderCollator() {
    // A collator is not safe to share between threads; each thread keeps its own.
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        // The null pointer is kept for the thread's lifetime as well; compareWith and
        // appendFinderSortKey both accept it.
        if (U_FAILURE(status))
            return std::unique_ptr<icu::Collator>();
        made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        // At tertiary strength letter case still counts, but only between names whose letters and
        // accents are equal.
        made->setStrength(icu::Collator::TERTIARY);
        return made;
    }();
    return collator.get();
}

icu::Collator* caseInsensitiveCollator() {
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            return std::unique_ptr<icu::Collator>();
        // Secondary strength leaves letter case out, so "File" equals "file", while "e" and "é"
        // still differ. Numeric collation stays off, unlike in finderCollator.
        made->setStrength(icu::Collator::SECONDARY);
        return made;
    }();
    return collator.get();
}

// Compares by the collator's rules, or by plain bytes when there is no collator or it fails. The
// byte comparison may return any magnitude, so callers can rely on the sign alone.
int compareWith(icu::Collator* collator, std::string_view a, std::string_view b) {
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

} // namespace

// Works on the UTF-8 bytes and returns a slice of them, so text that is not valid UTF-8 (a file name
// can be any bytes) keeps every byte instead of gaining replacement characters.
std::string trimmed(std::string_view text) {
    // Most texts start and end with a plain visible character: nothing to trim, nothing to decode.
    const auto isPlainVisible = [](char c) { return c > ' ' && c < '\x7F'; };
    // A byte of a multi-byte sequence fails this test whether char is signed or not, so such text
    // takes the decoding path below.
    if (!text.empty() && isPlainVisible(text.front()) && isPlainVisible(text.back()))
        return std::string(text);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        // U8_NEXT gives a negative value for an ill-formed sequence. That ends the trimming, so
        // such bytes count as content.
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        start = next;
    }
    int32_t end = length;
    // Text that is all white space has start equal to length by now, so this loop does not run and
    // the result is empty.
    while (end > start) {
        int32_t previous = end;
        UChar32 c = 0;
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
    if (isAscii(text))
        return AsciiCase::lowered(text);
    return toUtf8(fromUtf8(text).toLower(icu::Locale::getRoot()));
}

std::string caseFolded(std::string_view text) {
    if (isAscii(text))
        return AsciiCase::lowered(text);
    return toUtf8(fromUtf8(text).foldCase(U_FOLD_CASE_DEFAULT));
}

// The full mapping can change the number of characters: "ß" becomes "SS".
std::string uppercased(std::string_view text) {
    return toUtf8(fromUtf8(text).toUpper(icu::Locale::getRoot()));
}

// Traced for "Café": decomposing gives "Cafe" plus U+0301, dropping the mark gives "Cafe" and
// folding gives "cafe", the same key the ASCII path gives for "CAFE". If ICU fails the key is only
// lower-cased, and accents then still count.
std::string foldedForSearch(std::string_view text) {
    if (isAscii(text))
        return AsciiCase::lowered(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return lowercased(text);
    // Decomposed, an accent is a mark of its own that can be dropped; folding the case may bring
    // marks back ("İ"), so decompose again. Composing at the end keeps a syllable whole, so a
    // search never matches half of one.
    icu::UnicodeString folded = nfd->normalize(fromUtf8(text), status);
    folded = nfd->normalize(withoutNonSpacingMarks(folded).foldCase(U_FOLD_CASE_DEFAULT), status);
    folded = nfc->normalize(withoutNonSpacingMarks(folded), status);
    return U_FAILURE(status) ? lowercased(text) : toUtf8(folded);
}

// The key is taken as already folded and is not folded again: in the text "Report" the key "rep"
// is found and "Rep" is not.
bool foldedContains(std::string_view text, std::string_view foldedKey) {
    if (!isAscii(text))
        return foldedForSearch(text).find(foldedKey) != std::string::npos;
    // Only the text's side is lowered, one byte at a time, which is enough because this path sees
    // ASCII text only.
    const auto sameFolded = [](char fromText, char fromKey) {
        return AsciiCase::lowered(fromText) == fromKey;
    };
    return std::search(text.begin(), text.end(), foldedKey.begin(), foldedKey.end(), sameFolded) !=
           text.end();
}

// "é" as one code point and "e" followed by U+0301 both give the two-byte composed form. ASCII
// text is its own key, and so is any text for which ICU fails.
std::string canonicalKey(std::string_view text) {
    if (isAscii(text))
        return std::string(text);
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

int finderCompare(std::string_view a, std::string_view b) {
    return compareWith(finderCollator(), a, b);
}

int caseInsensitiveCompare(std::string_view a, std::string_view b) {
    return compareWith(caseInsensitiveCollator(), a, b);
}

bool containsControlCharacter(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t at = 0; at < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        // U8_NEXT has already moved past the ill-formed bytes, so skipping them cannot loop
        // forever.
        if (c < 0)
            continue;
        const auto type = u_charType(c);
        if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR)
            return true;
    }
    return false;
}

namespace {

// Appends a key whose byte order (plain string comparison) is the order of `finderCompare`.
void appendFinderSortKey(std::string& keys, icu::Collator* collator, std::string_view text) {
    // The raw bytes serve as the key here, matching the byte order compareWith falls back to, so
    // sorting and comparing still agree.
    if (collator == nullptr) {
        keys.append(text);
        return;
    }
    const icu::UnicodeString unicode = fromUtf8(text);
    const std::size_t start = keys.size();
    // The first call writes into 64 spare bytes and returns the size the key really needs. A key
    // of 90 bytes therefore grows the buffer to start + 90 and is made a second time, after which
    // 89 bytes are kept.
    constexpr int32_t usualSize = 64;
    keys.resize(start + usualSize);
    int32_t needed =
        collator->getSortKey(unicode, reinterpret_cast<uint8_t*>(keys.data() + start), usualSize);
    if (needed > usualSize) {
        keys.resize(start + static_cast<std::size_t>(needed));
        needed = collator->getSortKey(unicode, reinterpret_cast<uint8_t*>(keys.data() + start), needed);
    }
    // The key ends in a zero byte that plain comparison does not need.
    keys.resize(start + (needed > 0 ? static_cast<std::size_t>(needed - 1) : 0));
}

} // namespace

// Makes each key once, then sorts positions instead of texts, so the input stays as it is and
// every result is an index into it.
std::vector<std::size_t> finderOrder(const std::vector<std::string_view>& texts) {
    // Every key in one buffer: a folder of a million names costs no million small allocations.
    icu::Collator* collator = finderCollator();
    std::string keys;
    std::vector<std::size_t> ends;
    ends.reserve(texts.size());
    for (const auto text : texts) {
        appendFinderSortKey(keys, collator, text);
        // Only the end of each key is stored, since the next one starts there: keys of 3 and 5
        // bytes give the ends 3 and 8, and key 1 is bytes 3 up to 8.
        ends.push_back(keys.size());
    }
    // Taken only once the buffer has stopped growing; an append after this could move the bytes
    // and leave the view dangling.
    const std::string_view allKeys(keys);
    auto keyOf = [&](std::size_t index) {
        const std::size_t start = index == 0 ? 0 : ends[index - 1];
        return allKeys.substr(start, ends[index] - start);
    };
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int byKey = keyOf(a).compare(keyOf(b));
        // std::sort is not stable, so names with equal keys are put in byte order to keep the
        // result repeatable.
        return byKey != 0 ? byKey < 0 : texts[a] < texts[b];
    });
    return order;
}

// Counts the steps between boundaries, so "e" followed by U+0301 is one character and empty text
// gives 0. Without a break iterator it counts code points, which makes that pair two.
std::size_t characterCount(std::string_view text) {
    icu::UnicodeString unicode = fromUtf8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return static_cast<std::size_t>(unicode.countChar32());
    breaks->setText(unicode);
    std::size_t count = 0;
    // The first boundary lies at the start and closes no character, so it is not counted.
    breaks->first();
    while (breaks->next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

bool isValidUTF8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t index = 0; index < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, index, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

std::string withReplacementCharacters(std::string_view text) {
    if (isValidUTF8(text))
        return std::string(text);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::string shown;
    // U+FFFD takes three bytes and may stand for a single bad one, so the result can outgrow the
    // input. One bad byte between "a" and "b" turns three bytes into five.
    shown.reserve(text.size() + 8);
    for (int32_t index = 0; index < length;) {
        const int32_t start = index;
        UChar32 c = 0;
        U8_NEXT(bytes, index, length, c);
        if (c < 0)
            shown += "\xEF\xBF\xBD";
        else
            shown.append(text.substr(std::size_t(start), std::size_t(index - start)));
    }
    return shown;
}

// The views point into the caller's text, which must outlive them. "a\nb\n" gives two lines with
// no empty one at the end, while "a\n\nb" gives three. A carriage return stays in its line.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        const auto end = text.find('\n');
        result.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return result;
}

// Returns a view into the same text, without a copy. A carriage return is dropped only at the end;
// one at the front stays and stops the trimming there.
std::string_view blanksTrimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// runStart marks where the current run began and moves past each white space character. In " a  b
// " the second of the two inner blanks finds an empty run and adds nothing, so the result is "a"
// and "b".
std::vector<std::string> whiteSpaceSeparated(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::vector<std::string> runs;
    int32_t runStart = 0;
    int32_t index = 0;
    while (index < length) {
        const int32_t characterStart = index;
        UChar32 c = 0;
        U8_NEXT(bytes, index, length, c);
        // Ill-formed bytes give a negative value and so count as part of the run.
        if (c >= 0 && u_isUWhiteSpace(c)) {
            if (characterStart > runStart)
                runs.emplace_back(text.substr(static_cast<std::size_t>(runStart),
                                              static_cast<std::size_t>(characterStart - runStart)));
            runStart = index;
        }
    }
    // The last run has no white space after it to close it.
    if (length > runStart)
        runs.emplace_back(text.substr(static_cast<std::size_t>(runStart)));
    return runs;
}

namespace {

bool isPlainAscii(std::string_view text) {
    // A carriage return joins a following line feed into one character, so it takes the slow path.
    for (unsigned char c : text) {
        if (c >= 0x80 || c == '\r')
            return false;
    }
    return true;
}

// Byte offsets of the character (grapheme cluster) boundaries of UTF-8 text, 0 and its size included.
std::vector<std::size_t> characterBoundaries(std::string_view text) {
    std::vector<std::size_t> boundaries;
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status)) {
        breaks->setText(utext, status);
        // Over a UTF-8 UText the iterator reports byte offsets, so they can be used to cut the
        // original text directly.
        for (int32_t at = breaks->first(); U_SUCCESS(status) && at != icu::BreakIterator::DONE;
             at = breaks->next())
            boundaries.push_back(static_cast<std::size_t>(at));
    }
    utext_close(utext);
    // A list that stops short of the text's end is treated as a failure too, because callers rely
    // on the last boundary being the size.
    if (boundaries.empty() || boundaries.back() != text.size()) {
        // Without a break iterator every byte is its own character: still correct for plain text.
        boundaries.clear();
        for (std::size_t at = 0; at <= text.size(); ++at)
            boundaries.push_back(at);
    }
    return boundaries;
}

} // namespace

std::string replacingOccurrences(std::string_view text, std::string_view find, std::string_view replacement) {
    // An empty search text would be found at every position without moving the scan forward.
    if (find.empty())
        return std::string(text);
    // In this kind of text each byte is a character, so a byte search is exact. Replacing "aa" by
    // "b" in "aaa" finds a match at 0, goes on from 2 and gives "ba".
    if (isPlainAscii(text) && isPlainAscii(find)) {
        std::string result;
        std::size_t from = 0;
        for (auto at = text.find(find); at != std::string_view::npos; at = text.find(find, from)) {
            result.append(text.substr(from, at - from)).append(replacement);
            from = at + find.size();
        }
        return result.append(text.substr(from));
    }
    // The slow path tries each character boundary as a start and lengthens the candidate by one
    // character at a time until its canonical key equals the wanted one. That lets "e" followed by
    // U+0301 match "é", while a search for "e" alone does not cut that character in two.
    const std::string key = canonicalKey(find);
    const std::vector<std::size_t> boundaries = characterBoundaries(text);
    std::string result;
    bool replacedAny = false;
    std::size_t i = 0;
    while (i + 1 < boundaries.size()) {
        // Zero can stand for no match because a match ends at boundary i + 1 or later.
        std::size_t matchEnd = 0;
        for (std::size_t j = i + 1; j < boundaries.size(); ++j) {
            const std::string candidate =
                canonicalKey(text.substr(boundaries[i], boundaries[j] - boundaries[i]));
            if (candidate == key) {
                matchEnd = j;
                break;
            }
            // Once the candidate's key is longer than the wanted one, this start is given up,
            // which spares a scan to the end of the text for each character.
            if (candidate.size() > key.size())
                break;
        }
        if (matchEnd != 0) {
            result.append(replacement);
            replacedAny = true;
            // Going on from the end of the match keeps matches from overlapping, and the
            // replacement itself is never searched.
            i = matchEnd;
        } else {
            result.append(text.substr(boundaries[i], boundaries[i + 1] - boundaries[i]));
            ++i;
        }
    }
    return replacedAny ? result : std::string(text);
}

std::string_view prefixFitting(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    if (isValidUTF8(text)) {
        const auto boundaries = characterBoundaries(text);
        // Finds the first boundary beyond the limit; the one before it is the cut. With boundaries
        // 0, 1, 2, 4 and a limit of 3, that gives 2. Boundary 0 is in the list, so there is an
        // element to step back to.
        const auto after = std::upper_bound(boundaries.begin(), boundaries.end(), maxBytes);
        return text.substr(0, *(after - 1));
    }
    // Bytes that are not UTF-8 have no characters to keep whole; a sequence that is one still is.
    std::size_t cut = maxBytes;
    // The text is longer than the limit, so reading at cut is within bounds. A UTF-8 sequence has
    // at most three continuation bytes, so three steps back reach its lead byte if there is one.
    for (int step = 0; step < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++step)
        --cut;
    // Still on a continuation byte, so this is a stray run and not one sequence; the full limit is
    // used.
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        cut = maxBytes;
    return text.substr(0, cut);
}

} // namespace veltrip::Text
