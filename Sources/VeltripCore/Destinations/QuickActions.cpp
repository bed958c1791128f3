/*
 * Turns four lists into menu sections, and a menu item's tag back into an entry. plan cuts the
 * lists to a limit and builds entries through appendSection; resolve splits a tag into kind and
 * index and reads one element through entryAt. Both end in the entryFor overloads, so an entry has
 * the same form either way. A tag holds only a position: if a list changes between plan and
 * resolve, the tag names whatever now stands there.
 */
#include "VeltripCore/Destinations/QuickActions.h"

#include <algorithm>

namespace veltrip::QuickActions {

namespace {

Entry entryFor(Kind kind, int index, const Favorites::Destination& recent) {
    return Entry::make(kind, index, recent.displayLabel(), recent.path);
}

// Shelf sets and both kinds of preset show their name and act on their id.
template <class Named> Entry entryFor(Kind kind, int index, const Named& named) {
    return Entry::make(kind, index, named.name, named.id);
}

template <class List> std::optional<Entry> entryAt(Kind kind, const List& list, int index) {
    // A list that has become shorter since the menu was built gives no entry here.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return std::nullopt;
    return entryFor(kind, index, list[static_cast<std::size_t>(index)]);
}

template <class List> void appendSection(Plan& plan, Kind kind, const List& list, int limit) {
    Section section{sectionTitle(kind), {}};
    // Needs a limit of zero or more, which the clamp in plan ensures: a negative one would become
    // a huge size_t and let the whole list through.
    const int count = static_cast<int>(std::min<std::size_t>(list.size(), static_cast<std::size_t>(limit)));
    for (int i = 0; i < count; ++i)
        section.entries.push_back(entryFor(kind, i, list[static_cast<std::size_t>(i)]));
    if (!section.entries.empty())
        plan.sections.push_back(std::move(section));
}

} // namespace

int tagBase(Kind kind) {
    return static_cast<int>(kind);
}

std::optional<Kind> kindFromTagBase(int value) {
    for (Kind candidate : allKinds) {
        if (tagBase(candidate) == value)
            return candidate;
    }
    return std::nullopt;
}

std::string sectionTitle(Kind kind) {
    switch (kind) {
    case Kind::recentDestination:
        return "Recent Destinations";
    case Kind::shelfSet:
        return "Shelf Sets";
    case Kind::renamePreset:
        return "Rename Presets";
    case Kind::syncPreset:
        return "Sync Presets";
    }
    return {};
}

Entry Entry::make(Kind kind, int index, std::string title, std::string payload) {
    // A syncPreset at index 4 gets 3004. The index has to stay below capacityPerKind for kind to
    // find the same kind again.
    return {kind, index, tagBase(kind) + index, std::move(title), std::move(payload)};
}

std::size_t Plan::entryCount() const {
    std::size_t count = 0;
    for (const auto& section : sections)
        count += section.entries.size();
    return count;
}

Plan plan(const std::vector<Favorites::Destination>& recents,
          const std::vector<ShelfSets::Summary>& shelfSets,
          const std::vector<RenamePresets::RenamePreset>& renamePresets,
          const std::vector<SyncPresets::SyncPreset>& syncPresets, int maxPerKind) {
    // With a higher limit, tags would run into the next kind's range: shelfSet index 1000 would
    // get 2000, the tag of the first renamePreset.
    const int limit = std::clamp(maxPerKind, 0, capacityPerKind);
    Plan result;
    appendSection(result, Kind::recentDestination, recents, limit);
    appendSection(result, Kind::shelfSet, shelfSets, limit);
    appendSection(result, Kind::renamePreset, renamePresets, limit);
    appendSection(result, Kind::syncPreset, syncPresets, limit);
    return result;
}

std::optional<Entry> resolve(int tag, const std::vector<Favorites::Destination>& recents,
                             const std::vector<ShelfSets::ShelfSet>& shelfSets,
                             const std::vector<RenamePresets::RenamePreset>& renamePresets,
                             const std::vector<SyncPresets::SyncPreset>& syncPresets) {
    const auto found = kind(tag);
    if (!found)
        return std::nullopt;
    const int index = tag - tagBase(*found);
    switch (*found) {
    case Kind::recentDestination:
        return entryAt(*found, recents, index);
    case Kind::shelfSet:
        return entryAt(*found, shelfSets, index);
    case Kind::renamePreset:
        return entryAt(*found, renamePresets, index);
    case Kind::syncPreset:
        return entryAt(*found, syncPresets, index);
    }
    return std::nullopt;
}

std::optional<Kind> kind(int tag) {
    // Integer division rounds toward zero, so without this test -5 would give 0 and pass as
    // recentDestination.
    if (tag < 0)
        return std::nullopt;
    // Rounds down to the base: 2007 gives 2000, renamePreset, while 4000 stays 4000 and matches no
    // kind.
    return kindFromTagBase(tag / capacityPerKind * capacityPerKind);
}

} // namespace veltrip::QuickActions
