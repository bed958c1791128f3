/*
 * Cleans, compares and edits lists of tag names, and plans an edit over many files. `tagKey`
 * decides when two names are one tag, and the duplicate and removal checks go by it, while the
 * lists keep the names as written. `plan` pairs each file's cleaned names with the result of
 * `apply`, and `copyPlan` builds its operation from another file's tags and then calls `plan`.
 */
#include "VeltripCore/Tags/FinderTags.h"

#include "VeltripCore/Foundation/Text.h"

#include <algorithm>
#include <unordered_set>

namespace veltrip::FinderTags {

namespace {

std::unordered_set<std::string> keysOf(const std::vector<std::string>& names) {
    std::unordered_set<std::string> keys;
    for (const auto& name : names)
        keys.insert(tagKey(name));
    return keys;
}

} // namespace

std::string tagKey(std::string_view name) {
    // Folding may decompose a composed letter's case ("ǰ"), so the canonical form comes after it.
    return Text::canonicalKey(Text::caseFolded(Text::canonicalKey(name)));
}

std::vector<std::string> normalize(const std::vector<std::string>& names) {
    std::vector<std::string> kept;
    std::unordered_set<std::string> seen;
    for (const auto& name : names) {
        auto trimmed = Text::trimmed(name);
        if (trimmed.empty())
            continue;
        // `second` is false for a key already seen, so "Red" followed by "red" keeps "Red". The
        // key is computed before the name is moved away.
        if (seen.insert(tagKey(trimmed)).second)
            kept.push_back(std::move(trimmed));
    }
    return kept;
}

std::vector<std::string> parse(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find_first_of(",\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            pieces.emplace_back(text.substr(start, end - start));
        // For the last piece `end` is the text's length, so this steps past it and ends the loop:
        // "a,b" gives starts 0, 2 and then 4, beyond size 3.
        start = end + 1;
    }
    return normalize(pieces);
}

std::vector<std::string> apply(const Operation& operation, const std::vector<std::string>& names) {
    auto current = normalize(names);
    return std::visit(
        [&](const auto& op) -> std::vector<std::string> {
            using Op = std::decay_t<decltype(op)>;
            if constexpr (std::is_same_v<Op, Operation::Add>) {
                auto present = keysOf(current);
                // A tag already present keeps its place and spelling: adding "red" to a file with
                // "Red" changes nothing.
                for (auto& name : normalize(op.names))
                    if (present.insert(tagKey(name)).second)
                        current.push_back(std::move(name));
                return current;
            } else if constexpr (std::is_same_v<Op, Operation::Remove>) {
                auto removed = keysOf(normalize(op.names));
                std::erase_if(current,
                              [&](const std::string& name) { return removed.contains(tagKey(name)); });
                return current;
            } else if constexpr (std::is_same_v<Op, Operation::Set>) {
                return normalize(op.names);
            } else {
                // Clear ends up here, and so would any new kind of operation that has no branch of
                // its own.
                return {};
            }
        },
        operation.value);
}

Plan plan(const std::vector<FileTags>& files, const Operation& operation) {
    Plan plan{std::string(operation.label()), {}};
    // `before` is normalised too, so a file whose list merely holds blanks or duplicates does not
    // count as changed for that alone.
    for (const auto& file : files)
        plan.changes.push_back(Change{file.path, normalize(file.tagNames), apply(operation, file.tagNames)});
    return plan;
}

Plan copyPlan(const std::vector<std::string>& sourceNames, const std::vector<FileTags>& targets,
              CopyMode mode) {
    auto source = normalize(sourceNames);
    auto operation =
        mode == CopyMode::merge ? Operation(Operation::Add{source}) : Operation(Operation::Set{source});
    auto result = plan(targets, operation);
    // `plan` has filled in "add" or "set", which would hide that the names came from a copy.
    result.opLabel = mode == CopyMode::merge ? "copy-merge" : "copy-replace";
    return result;
}

} // namespace veltrip::FinderTags
