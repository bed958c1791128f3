/*
 * Checks the menu of quick actions: how lists of recents, shelf sets and presets become sections
 * of tagged entries, and how a tag leads back to its entry. A tag is the base of its kind plus the
 * index in that kind's list, so the plan and the later lookup share nothing but the lists and this
 * numbering. Helpers make lists with predictable ids and names, and flatten a plan into its tags
 * or titles for comparison.
 */
#include "VeltripCore/Destinations/QuickActions.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using QuickActions::Entry;
using QuickActions::Kind;

// Works for any default-constructible type with string members id and name. named<...>("Set", 2)
// gives the ids "Set-id-0" and "Set-id-1" and the names "Set 0" and "Set 1".
template <class Named> std::vector<Named> named(const std::string& prefix, int count) {
    std::vector<Named> list(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        list[static_cast<std::size_t>(i)].id = prefix + "-id-" + std::to_string(i);
        list[static_cast<std::size_t>(i)].name = prefix + " " + std::to_string(i);
    }
    return list;
}

// These are pointers to the three instances of the template, so they are called like functions:
// shelfSets("Set", 1).
const auto shelfSets = named<ShelfSets::ShelfSet>;
const auto renamePresets = named<RenamePresets::RenamePreset>;
const auto syncPresets = named<SyncPresets::SyncPreset>;

// Recents need their own helper because they also carry a path, which their entries use as
// payload.
std::vector<Favorites::Destination> recents(int count) {
    std::vector<Favorites::Destination> list;
    for (int i = 0; i < count; ++i)
        list.push_back({"R" + std::to_string(i), "Recent " + std::to_string(i), "/r/" + std::to_string(i)});
    return list;
}

// Flattens the sections in plan order, so comparing the result checks the order of the sections as
// well as that of the entries.
std::vector<int> tagsOf(const QuickActions::Plan& plan) {
    std::vector<int> tags;
    for (const auto& section : plan.sections) {
        for (const auto& entry : section.entries)
            tags.push_back(entry.tag);
    }
    return tags;
}

std::vector<std::string> sectionTitles(const QuickActions::Plan& plan) {
    std::vector<std::string> titles;
    for (const auto& section : plan.sections)
        titles.push_back(section.title);
    return titles;
}

TEST(QuickActions, KindsCarryTheirTagBases) {
    struct Case {
        Kind kind;
        int base;
    };
    const Case cases[] = {{Kind::recentDestination, 0},
                          {Kind::shelfSet, 1000},
                          {Kind::renamePreset, 2000},
                          {Kind::syncPreset, 3000}};
    for (const auto& c : cases) {
        EXPECT_EQ(QuickActions::tagBase(c.kind), c.base);
        EXPECT_EQ(QuickActions::kindFromTagBase(c.base), c.kind);
        EXPECT_EQ(QuickActions::kind(c.base), c.kind);
        // The last offset of the range, such as 1999 for shelf sets, still belongs to its kind;
        // 2000 already starts the next.
        EXPECT_EQ(QuickActions::kind(c.base + 999), c.kind);
    }
    // kindFromTagBase wants the exact base: 1001 is refused here, although kind() accepts the
    // whole range from 1000 to 1999.
    for (int notABase : {1, 999, 1001, 4000, -1000})
        EXPECT_EQ(QuickActions::kindFromTagBase(notABase), std::nullopt) << notABase;
    for (int foreign : {-1, 4000, 10000})
        EXPECT_EQ(QuickActions::kind(foreign), std::nullopt) << foreign;
    // 3000 for the kind plus index 7.
    EXPECT_EQ(Entry::make(Kind::syncPreset, 7, "t", "p").tag, 3007);
}

TEST(QuickActions, PlanHasOneSectionPerKindInOrder) {
    const auto plan = QuickActions::plan(recents(2), ShelfSets::summaries(shelfSets("Set", 1)),
                                         renamePresets("Ren", 3), syncPresets("Sync", 1));
    EXPECT_EQ(sectionTitles(plan), (std::vector<std::string>{"Recent Destinations", "Shelf Sets",
                                                             "Rename Presets", "Sync Presets"}));
    EXPECT_EQ(tagsOf(plan), (std::vector<int>{0, 1, 1000, 2000, 2001, 2002, 3000}));
    EXPECT_EQ(plan.entryCount(), 7u);
    EXPECT_FALSE(plan.isEmpty());
    // The payload depends on the kind: the path for a recent destination, the id for a shelf set
    // or a preset.
    EXPECT_EQ(plan.sections[0].entries[1], (Entry{Kind::recentDestination, 1, 1, "Recent 1", "/r/1"}));
    EXPECT_EQ(plan.sections[1].entries[0], (Entry{Kind::shelfSet, 0, 1000, "Set 0", "Set-id-0"}));
    EXPECT_EQ(plan.sections[2].entries[2], (Entry{Kind::renamePreset, 2, 2002, "Ren 2", "Ren-id-2"}));
}

TEST(QuickActions, EmptyListsGiveNoSections) {
    const auto empty = QuickActions::plan({}, {}, {}, {});
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.entryCount(), 0u);
    EXPECT_STREQ(QuickActions::Plan::emptyPlaceholder, "No quick actions yet");

    const auto onlySync = QuickActions::plan({}, {}, {}, syncPresets("Sync", 2));
    // Empty kinds leave no empty section behind, so a section's position in the plan does not tell
    // its kind.
    EXPECT_EQ(sectionTitles(onlySync), std::vector<std::string>{"Sync Presets"});
    EXPECT_EQ(tagsOf(onlySync), (std::vector<int>{3000, 3001}));
}

TEST(QuickActions, TheLimitPerKindIsClamped) {
    struct Case {
        int maxPerKind;
        std::size_t expectedPerKind;
    };
    // The limit is clamped to 0 through 1000. A negative one gives no entries, and 5000 gives
    // 1000, because index 1000 of the recents would get tag 1000, which belongs to the first shelf
    // set.
    const Case cases[] = {{0, 0}, {-3, 0}, {1, 1}, {8, 8}, {5000, 1000}};
    const auto many = recents(1200);
    const auto sets = shelfSets("Set", 1200);
    for (const auto& c : cases) {
        const auto plan = QuickActions::plan(many, ShelfSets::summaries(sets), {}, {}, c.maxPerKind);
        // Two kinds are filled, so the count is twice the limit: 16 for a limit of 8.
        EXPECT_EQ(plan.entryCount(), 2 * c.expectedPerKind) << c.maxPerKind;
        // With a limit of 0 there are no sections, and sections[1] would be out of range.
        if (c.expectedPerKind > 0) {
            EXPECT_EQ(plan.sections[1].entries.back().tag, 1000 + static_cast<int>(c.expectedPerKind) - 1);
        }
    }
}

TEST(QuickActions, RecentsShowTheirDisplayLabelAndKeepTheStoredPath) {
    // The names are blank, a raw folder name and a padded one. The first two titles come from the
    // path instead, with the iCloud folder given its familiar name, and the third is trimmed.
    const std::vector<Favorites::Destination> list = {
        {"A", "  ", "/h/com~apple~CloudDocs/"},
        {"B", "com~apple~CloudDocs", "/h/Notes"},
        {"C", " Work ", "/w"},
    };
    const auto entries = QuickActions::plan(list, {}, {}, {}).sections.at(0).entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].title, "iCloud Drive");
    // The payload keeps its trailing slash; the clean-up applies to the title alone.
    EXPECT_EQ(entries[0].payload, "/h/com~apple~CloudDocs/");
    EXPECT_EQ(entries[1].title, "Notes");
    EXPECT_EQ(entries[2].title, "Work");
}

TEST(QuickActions, ResolveFindsEveryPlannedEntryAgain) {
    const auto r = recents(3);
    const auto s = shelfSets("Set", 10);
    const auto n = renamePresets("Ren", 2);
    const auto y = syncPresets("Sync", 1);
    const auto plan = QuickActions::plan(r, ShelfSets::summaries(s), n, y);
    for (const auto& section : plan.sections) {
        for (const auto& entry : section.entries)
            EXPECT_EQ(QuickActions::resolve(entry.tag, r, s, n, y), entry) << entry.tag;
    }
    // No limit was passed and ten sets were given, so this pins the default of 8 entries per kind:
    // tags 1000 to 1007.
    EXPECT_EQ(plan.sections[1].entries.back().tag, 1007);
}

TEST(QuickActions, ResolveUsesTheWholeListsAndRejectsForeignTags) {
    const auto r = recents(2);
    const auto s = shelfSets("Set", 10);
    const auto n = renamePresets("Ren", 1);
    const auto y = syncPresets("Sync", 1);
    // Index 9 lies beyond the eight entries a default plan shows, yet it resolves, because the
    // lookup is bounded by the list and not by the plan's limit.
    EXPECT_EQ(QuickActions::resolve(1009, r, s, n, y), (Entry{Kind::shelfSet, 9, 1009, "Set 9", "Set-id-9"}));
    // 4000 and -1 belong to no kind. The others fall in a valid range but past the end of its
    // list: 3 and 999 with two recents, 1010 with ten sets, 2001 and 3001 with one preset each.
    for (int tag : {4000, -1, 3, 1010, 2001, 3001, 999})
        EXPECT_EQ(QuickActions::resolve(tag, r, s, n, y), std::nullopt) << tag;
}

} // namespace
} // namespace veltrip
