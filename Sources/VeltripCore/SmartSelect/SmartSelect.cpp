/*
 * Decides for each item of a folder or selection whether it meets the user's criteria, working
 * only on facts already read. One pass first makes a row per source, then hands the rows to the
 * same in-place pass that later edits use, so both routes give equal states. That pass compiles
 * the pattern and folds the search texts once, then tests the rows in order. The tests on a row
 * are joined by "and": the first that fails settles it, and the pattern comes last. A pattern
 * failure overrides the states of all rows.
 */
#include "VeltripCore/SmartSelect/SmartSelect.h"

#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripCore/Foundation/RegularExpression.h"
#include "VeltripCore/Foundation/Text.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace veltrip::SmartSelect {

namespace {

// Blanks around, then dots around, then letter case do not count: " .JPG " is "jpg".
std::string extensionKey(std::string_view text) {
    std::string trimmed = Text::trimmed(text);
    const auto first = trimmed.find_first_not_of('.');
    // Text of nothing but dots, or nothing at all, has no extension: the empty key.
    if (first == std::string::npos)
        return {};
    const auto last = trimmed.find_last_not_of('.');
    // Only the outer dots go: " .JPG " is trimmed to ".JPG", first is 1 and last is 3, so three
    // characters, "JPG", are kept and lowercased. Dots inside the text stay.
    return Text::canonicalKey(Text::lowercased(std::string_view(trimmed).substr(first, last - first + 1)));
}

// The item's own name within its path, which ends in no slash ("/" is its own name).
std::string_view nameIn(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos || path == "/" ? path : path.substr(slash + 1);
}

// The criteria prepared once per plan: the folded search texts and the wanted extension.
struct Prepared {
    // A reference, not a copy: the criteria must outlive this object, which lives only as long as
    // one replan call.
    const Criteria& criteria;
    std::string nameKey;
    std::string extension;
    std::string tagKey;
};

// gaveUp is kept apart from fails because it says the search ended without an answer, which the
// caller turns into an invalid pattern for the whole plan.
enum class Outcome { passes, fails, gaveUp };

// A null expression means that no pattern was set.
Outcome matches(const Source& source, const Prepared& prepared, const RegularExpression* expression) {
    const Criteria& criteria = prepared.criteria;
    switch (criteria.kind) {
    case KindFilter::any:
        break;
    case KindFilter::files:
        if (source.isDirectory)
            return Outcome::fails;
        break;
    case KindFilter::folders:
        if (!source.isDirectory)
            return Outcome::fails;
        break;
    }
    switch (criteria.dateField) {
    case DateField::any:
        break;
    case DateField::modifiedAfter:
        // The bound itself passes, since only an earlier time fails. An item without a date, or a
        // condition without a bound, fails rather than being let through.
        if (!source.modifiedAt || !criteria.dateValue || *source.modifiedAt < *criteria.dateValue)
            return Outcome::fails;
        break;
    case DateField::modifiedBefore:
        if (!source.modifiedAt || !criteria.dateValue || *source.modifiedAt > *criteria.dateValue)
            return Outcome::fails;
        break;
    }
    if (criteria.sizeField != SizeField::any) {
        // A folder has no size of its own to compare.
        if (source.isDirectory || !source.byteSize || !criteria.sizeBytes)
            return Outcome::fails;
        // Both bounds are inclusive: with 100 bytes asked for, an item of exactly 100 passes
        // atLeast and atMost, while 99 fails the first and 101 the second.
        if (criteria.sizeField == SizeField::atLeast ? *source.byteSize < *criteria.sizeBytes
                                                     : *source.byteSize > *criteria.sizeBytes)
            return Outcome::fails;
    }
    if (!criteria.tagContains.empty()) {
        const bool tagged =
            std::any_of(source.tagNames.begin(), source.tagNames.end(),
                        [&](const std::string& tag) { return Text::foldedContains(tag, prepared.tagKey); });
        if (!tagged)
            return Outcome::fails;
    }

    // Tested for every row on every keystroke: the name is looked at where it lies in the path.
    const std::string_view name = nameIn(source.path);
    if (!criteria.nameContains.empty() && !Text::foldedContains(name, prepared.nameKey))
        return Outcome::fails;
    // The cleaned extension decides whether there is a condition, so typing just "." filters
    // nothing. Both sides go through extensionKey and compare whole: "jp" does not match "jpg".
    if (!prepared.extension.empty() && extensionKey(FileOp::splitName(name).ext) != prepared.extension)
        return Outcome::fails;
    if (expression != nullptr) {
        const auto found = expression->findsMatch(name);
        if (!found)
            return Outcome::gaveUp;
        if (!*found)
            return Outcome::fails;
    }
    return Outcome::passes;
}

} // namespace

Plan plan(const std::vector<Source>& sources, const Criteria& criteria) {
    Plan plan;
    plan.rows.reserve(sources.size());
    for (const auto& source : sources)
        plan.rows.push_back(Row{source, RowState::filtered});
    replan(plan, criteria);
    return plan;
}

// Each row's state is written anew, so nothing from the previous criteria survives and a plan can
// be reused any number of times.
void replan(Plan& plan, const Criteria& criteria) {
    auto everyRowInvalid = [&plan] {
        for (auto& row : plan.rows)
            row.state = RowState::invalidRegex;
    };
    std::optional<RegularExpression> expression;
    // A blank pattern is never compiled; the expression stays empty and the pattern test is
    // skipped.
    if (!Text::isBlank(criteria.regexPattern)) {
        expression = RegularExpression::caseInsensitive(criteria.regexPattern);
        if (!expression) {
            everyRowInvalid();
            return;
        }
    }
    const Prepared prepared{criteria, Text::foldedForSearch(criteria.nameContains),
                            extensionKey(criteria.extensionText),
                            Text::foldedForSearch(criteria.tagContains)};

    for (auto& row : plan.rows) {
        const Source& source = row.source;
        // This comes after the pattern is compiled, so a broken pattern still makes the rows
        // invalid here. The other criteria are not consulted.
        if (criteria.includeMissingOnly) {
            row.state = source.exists ? RowState::filtered : RowState::matched;
        } else if (!source.exists) {
            row.state = RowState::missing;
        } else {
            switch (matches(source, prepared, expression ? &*expression : nullptr)) {
            case Outcome::passes:
                row.state = RowState::matched;
                break;
            case Outcome::fails:
                row.state = RowState::filtered;
                break;
            case Outcome::gaveUp:
                // Rows before this one may already be marked matched or missing; they are
                // overwritten too, so a plan never mixes invalid rows with others.
                everyRowInvalid();
                return;
            }
        }
    }
}

} // namespace veltrip::SmartSelect
