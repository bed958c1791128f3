#pragma once

#include <memory>
#include <optional>
#include <string_view>

namespace veltrip {

// A compiled regular expression in ICU's syntax, letter case ignored. It keeps a matcher of its
// own, so one object must not be used by two threads at once. A search gives up after a few
// milliseconds, so a pattern that backtracks without end cannot hang its caller.
class RegularExpression {
public:
    // None when the pattern does not compile. The pattern is taken as it is, blanks included.
    static std::optional<RegularExpression> caseInsensitive(std::string_view pattern);

    RegularExpression(RegularExpression&&) noexcept;
    RegularExpression& operator=(RegularExpression&&) noexcept;
    ~RegularExpression();

    // Whether the expression matches anywhere in the text (not anchored to either end); none when
    // the search gave up.
    std::optional<bool> findsMatch(std::string_view text) const;

private:
    struct Compiled;
    explicit RegularExpression(std::unique_ptr<Compiled> compiled);

    std::unique_ptr<Compiled> compiled_;
};

} // namespace veltrip
