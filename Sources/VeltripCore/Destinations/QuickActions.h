#pragma once

#include "VeltripCore/Destinations/Favorites.h"
#include "VeltripCore/StoredLists/RenamePresets.h"
#include "VeltripCore/StoredLists/ShelfSets.h"
#include "VeltripCore/StoredLists/SyncPresets.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The sections of the menu's quick-actions submenu. A menu item carries only its integer tag, which
// names the kind and the position in that kind's list, so a later action finds the entry again in
// freshly read lists. Pure: the caller loads the lists.
namespace veltrip::QuickActions {

// Each kind's value is its tag base; a kind owns the tags base…base+999.
enum class Kind { recentDestination = 0, shelfSet = 1000, renamePreset = 2000, syncPreset = 3000 };

inline constexpr std::array<Kind, 4> allKinds = {Kind::recentDestination, Kind::shelfSet, Kind::renamePreset,
                                                 Kind::syncPreset};
inline constexpr int capacityPerKind = 1000;
inline constexpr int defaultMaxPerKind = 8;

int tagBase(Kind kind);
// Exactly 0, 1000, 2000 or 3000.
std::optional<Kind> kindFromTagBase(int value);
// "Recent Destinations", "Shelf Sets", "Rename Presets", "Sync Presets".
std::string sectionTitle(Kind kind);

struct Entry {
    Kind kind;
    int index = 0;
    int tag = 0;
    std::string title;
    // A folder path for a recent destination, otherwise the set's or preset's id.
    std::string payload;

    // The tag is the kind's base plus the index.
    static Entry make(Kind kind, int index, std::string title, std::string payload);

    bool operator==(const Entry&) const = default;
};

struct Section {
    std::string title;
    std::vector<Entry> entries;

    bool operator==(const Section&) const = default;
};

struct Plan {
    static constexpr const char* emptyPlaceholder = "No quick actions yet";

    std::vector<Section> sections;

    bool isEmpty() const { return sections.empty(); }
    std::size_t entryCount() const;

    bool operator==(const Plan&) const = default;
};

// At most `maxPerKind` (clamped to 0…1000) entries per kind, the lists taken in the order given; a kind
// without entries has no section.
Plan plan(const std::vector<Favorites::Destination>& recents,
          const std::vector<ShelfSets::Summary>& shelfSets,
          const std::vector<RenamePresets::RenamePreset>& renamePresets,
          const std::vector<SyncPresets::SyncPreset>& syncPresets, int maxPerKind = defaultMaxPerKind);

// The entry a tag names in these lists, whatever limit built the menu; none for a foreign tag or a
// position past the end of its list.
std::optional<Entry> resolve(int tag, const std::vector<Favorites::Destination>& recents,
                             const std::vector<ShelfSets::ShelfSet>& shelfSets,
                             const std::vector<RenamePresets::RenamePreset>& renamePresets,
                             const std::vector<SyncPresets::SyncPreset>& syncPresets);

// The kind whose tag range holds `tag`; none outside 0…3999.
std::optional<Kind> kind(int tag);

} // namespace veltrip::QuickActions
