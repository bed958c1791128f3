/*
 * Turns typed text into a tag operation, sorts a selection's tags into shared and partly shared
 * ones, and words a plan's outcome.
 */
#include "VeltripCore/Tags/TagEditor.h"

#include <fmt/format.h>
#include <unordered_map>

namespace veltrip::TagEditor {

FinderTags::Operation operation(Mode mode, std::string_view text) {
    switch (mode) {
    case Mode::add:
        return FinderTags::Operation::Add{FinderTags::parse(text)};
    case Mode::set:
        return FinderTags::Operation::Set{FinderTags::parse(text)};
    case Mode::remove:
        return FinderTags::Operation::Remove{FinderTags::parse(text)};
    case Mode::clear:
        return FinderTags::Operation::Clear{};
    }
    // A mode outside the enumerators is treated as adding, which removes no tags.
    return FinderTags::Operation::Add{FinderTags::parse(text)};
}

Selection selection(const std::vector<FinderTags::FileTags>& files) {
    Selection result;
    result.fileCount = files.size();
    std::vector<std::pair<std::string, std::string>> firstSeen; // (key, name as first written)
    std::unordered_map<std::string, std::size_t> carriers;
    for (const auto& file : files) {
        // Normalised names are distinct per file, so each file counts once per tag.
        for (const auto& name : FinderTags::normalize(file.tagNames)) {
            auto key = FinderTags::tagKey(name);
            // The lookup creates a missing count at zero, so an old value of zero marks the tag's
            // first appearance.
            if (carriers[key]++ == 0)
                firstSeen.emplace_back(key, name);
        }
    }
    // Walks `firstSeen` because the map has no order. With three files, a tag on all three is
    // common and one on two is partial.
    for (const auto& [key, name] : firstSeen)
        (carriers[key] == files.size() ? result.common : result.partial).push_back(name);
    return result;
}

std::string statusLine(const FinderTags::Plan& plan) {
    auto total = plan.changes.size();
    auto changed = plan.changedCount();
    // Tested first, since an empty plan also has no changes and would get the last message.
    if (total == 0)
        return "No files selected.";
    if (changed > 0)
        return fmt::format("{} of {} {} will change.", changed, total, total == 1 ? "file" : "files");
    return fmt::format("No changes - {} leaves every file as-is.", plan.opLabel);
}

} // namespace veltrip::TagEditor
