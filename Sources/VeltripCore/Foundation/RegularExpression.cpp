/*
 * Compiles a pattern once and runs it over many texts with one reused ICU matcher. The ICU objects
 * live in a struct defined only here, which keeps ICU's headers out of the class's own header.
 */
#include "VeltripCore/Foundation/RegularExpression.h"

#include <unicode/regex.h>
#include <unicode/utext.h>

namespace veltrip {

namespace {

// In ICU's steps of roughly a millisecond each.
constexpr int32_t searchTimeLimit = 20;

} // namespace

// The matcher refers to the pattern, so the pattern is declared first and destroyed after it.
struct RegularExpression::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
    std::unique_ptr<icu::RegexMatcher> matcher;
    // What the matcher reads between searches: it keeps a reference to its input.
    icu::UnicodeString nothing;
};

std::optional<RegularExpression> RegularExpression::caseInsensitive(std::string_view pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
    auto compiled = std::make_unique<Compiled>();
    compiled->pattern.reset(icu::RegexPattern::compile(text, UREGEX_CASE_INSENSITIVE, where, status));
    if (U_FAILURE(status) || !compiled->pattern)
        return std::nullopt;
    compiled->matcher.reset(compiled->pattern->matcher(status));
    if (U_FAILURE(status) || !compiled->matcher)
        return std::nullopt;
    compiled->matcher->setTimeLimit(searchTimeLimit, status);
    return RegularExpression(std::move(compiled));
}

RegularExpression::RegularExpression(std::unique_ptr<Compiled> compiled) : compiled_(std::move(compiled)) {}
// Defaulted here rather than in the header because unique_ptr needs the complete Compiled to
// destroy one.
RegularExpression::RegularExpression(RegularExpression&&) noexcept = default;
RegularExpression& RegularExpression::operator=(RegularExpression&&) noexcept = default;
RegularExpression::~RegularExpression() = default;

std::optional<bool> RegularExpression::findsMatch(std::string_view text) const {
    UErrorCode status = U_ZERO_ERROR;
    // Read in place: no copy of the text per name.
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    compiled_->matcher->reset(utext);
    const bool found = compiled_->matcher->find(status);
    // The matcher still refers to the caller's text, so it is pointed at the empty string before
    // that text is closed.
    compiled_->matcher->reset(compiled_->nothing);
    utext_close(utext);
    // A search that runs out of time shows up as a failed status, so it returns none and not
    // false.
    if (U_FAILURE(status))
        return std::nullopt;
    return found;
}

} // namespace veltrip
