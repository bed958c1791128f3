#pragma once

#include "VeltripCore/Foundation/Date.h"
#include "VeltripCore/Foundation/Uuid.h"
#include "VeltripCore/StoredLists/ShelfSetSummary.h"
#include "VeltripCore/StoredLists/StoredList.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Named, saved lists of Shelf references. The app is the only writer; the app and the menu program
// read the list under "shelfSets" in the app-group defaults suite.
namespace veltrip::ShelfSets {

inline constexpr const char* defaultsKey = "shelfSets";

struct ShelfSet {
    std::string id;
    std::string name;
    std::vector<std::string> paths;
    Date createdAt;
    Date updatedAt;

    ShelfSet() = default;
    // Keeps the id and the dates, trims the name and cleans the paths. Decoding bypasses this so
    // that `normalize` sees what was stored.
    ShelfSet(std::string id, std::string_view name, const std::vector<std::string>& paths, Date createdAt,
             Date updatedAt);

    bool operator==(const ShelfSet&) const = default;
};

struct SetStatus {
    std::string id;
    std::string name;
    std::vector<std::string> presentPaths;
    std::vector<std::string> missingPaths;

    std::size_t presentCount() const { return presentPaths.size(); }
    std::size_t missingCount() const { return missingPaths.size(); }
    std::size_t totalCount() const { return presentCount() + missingCount(); }
    std::string logLine() const;

    bool operator==(const SetStatus&) const = default;
};

struct ReopenPlan {
    std::vector<std::string> openPaths;
    std::vector<std::string> revealPaths;
    std::vector<std::string> missingPaths;

    // Missing paths alone leave nothing to reopen.
    bool isEmpty() const { return openPaths.empty() && revealPaths.empty(); }
    std::string logLine() const;

    bool operator==(const ReopenPlan&) const = default;
};

using PathTest = std::function<bool(const std::string&)>;

std::vector<std::string> normalizePaths(const std::vector<std::string>& paths);
std::vector<ShelfSet> normalize(const std::vector<ShelfSet>& sets);
std::optional<ShelfSet> set(std::string_view id, const std::vector<ShelfSet>& sets);

std::vector<ShelfSet> saving(std::string_view name, const std::vector<std::string>& paths,
                             const std::vector<ShelfSet>& sets, Date now,
                             const std::function<std::string()>& newID = Uuid::make);
std::vector<ShelfSet> renaming(std::string_view id, std::string_view name, const std::vector<ShelfSet>& sets,
                               Date now);
std::vector<ShelfSet> removing(std::string_view id, const std::vector<ShelfSet>& sets);

SetStatus status(const ShelfSet& set, const PathTest& exists);
// `isDirectory` is asked only about paths that exist.
ReopenPlan reopenPlan(const ShelfSet& set, const PathTest& exists, const PathTest& isDirectory);

// The stored form: a compact JSON array of {"id","name","paths","createdAt","updatedAt"}. Every
// member is required; one bad element makes the whole list unreadable. Encoding fails (none) on
// texts that are not valid UTF-8.
std::optional<std::string> jsonData(const std::vector<ShelfSet>& sets);
std::optional<std::vector<ShelfSet>> fromJSONData(std::string_view bytes);

// The stored list, normalised; empty when there is none or it cannot be read.
std::vector<ShelfSet> load();
// The same from a suite already opened (none: unavailable), such as a snapshot of it.
std::vector<ShelfSet> load(const std::optional<DefaultsSuite>& suite);
// The sets' summaries, in order.
std::vector<Summary> summaries(const std::vector<ShelfSet>& sets);
// The summaries of the sets `fromJSONData` and `normalize` would give, read straight from the stored
// bytes without keeping a path: the menu program needs no more on every menu, and the paths of a full
// list are most of its bytes.
std::vector<Summary> summariesFromJSONData(std::string_view bytes);
// The summaries of the stored list in a suite already opened; empty as `load` is.
std::vector<Summary> loadSummaries(const std::optional<DefaultsSuite>& suite);

// Stores the normalised list; the reason when nothing was stored.
[[nodiscard]] StoredList::WriteResult save(const std::vector<ShelfSet>& sets);

} // namespace veltrip::ShelfSets
