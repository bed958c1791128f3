#pragma once

#include "VeltripPlatform/DefaultsSuite.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The folders the file-manager menu offers as "Move to" and "Copy to" targets: the favourites in the
// user's order and the recent destinations, newest first. The list functions are pure; the load and
// save functions read and write the lists whole in the app-group defaults suite, which the app writes
// and the menu program reads.
namespace veltrip::Favorites {

// Legacy form of the favourites: a plain list of paths, still written on every save for older readers.
inline constexpr const char* defaultsKey = "favorites";
inline constexpr const char* recordsDefaultsKey = "favoriteDestinationRecords";
inline constexpr const char* recentsDefaultsKey = "recentDestinations";
inline constexpr std::size_t maxRecentDestinations = 8;

using PathTest = std::function<bool(const std::string&)>;
using IDMaker = std::function<std::string()>;

struct Destination {
    std::string id;
    std::string label;
    std::string path;

    // The cleaning initializer: keeps `id`, trims `label`, normalises `path`. Brace-initialising the
    // fields directly keeps them as given, which is how stored records are read back.
    static Destination make(std::string id, std::string_view label, std::string_view path);

    std::string displayLabel() const;

    bool operator==(const Destination&) const = default;
};

// The canonical text of a folder path: trimmed of white space and line breaks, trailing "/" removed
// while more than one character remains ("/" stays "/"). Nothing else changes: no tilde expansion,
// no resolving of "." or "..", no case folding.
std::string normalizePath(std::string_view path);

// The name shown for a folder without a label of its own: the last component of the normalised
// path ("/" for the root), "iCloud Drive" for the cloud-documents folder, "Destination" for nothing.
std::string defaultLabel(std::string_view path);

// Every returned list holds no empty or repeated path (first one wins), normalised paths, trimmed and
// non-empty labels.
std::vector<Destination> normalizeRecords(const std::vector<Destination>& records);
std::vector<std::string> normalize(const std::vector<std::string>& paths);
// One record per normalised path, each with a new id and its default label.
std::vector<Destination> records(const std::vector<std::string>& paths);

// The list as given is indexed, not normalised: callers pass the lists that built the menu.
std::optional<std::string> path(int index, const std::vector<Destination>& list);
std::optional<std::string> path(int index, const std::vector<std::string>& list);

std::vector<Destination> addFavorite(std::string_view path, const std::vector<Destination>& list);
std::vector<Destination> renameFavorite(std::string_view id, std::string_view label,
                                        const std::vector<Destination>& list);
// `to` is the record's final position.
std::vector<Destination> moveFavorite(int from, int to, const std::vector<Destination>& list);
std::vector<Destination> removeFavorite(std::string_view id, const std::vector<Destination>& list);
std::vector<Destination> missingFavorites(const std::vector<Destination>& list, const PathTest& isDirectory);

// An existing list is returned normalised and never changed; only an empty one is seeded with the
// candidates that exist.
std::vector<Destination> seededRecords(const std::vector<Destination>& existing,
                                       const std::vector<std::string>& candidates, const PathTest& exists);
std::vector<std::string> seeded(const std::vector<std::string>& existing,
                                const std::vector<std::string>& candidates, const PathTest& exists);

// The recents after a transfer into `path`: it goes first with a fresh id, at most 8 are kept, and a
// favourite's folder is never among them.
std::vector<Destination> recordingRecent(std::string_view path, const std::vector<Destination>& favorites,
                                         const std::vector<Destination>& recents, const IDMaker& nowID);

struct MenuDestinations {
    std::vector<Destination> favorites;
    std::vector<Destination> recents;

    bool operator==(const MenuDestinations&) const = default;
};
MenuDestinations menuDestinations(const std::vector<Destination>& favorites,
                                  const std::vector<Destination>& recents, std::size_t recentLimit);

// The desktop's Desktop, Documents and Downloads folders, the first-use favourites.
std::vector<std::string> defaultCandidates();

// Storage. Without the app-group suite loads give empty lists and saves store nothing and report false.
std::optional<DefaultsSuite> sharedDefaults();
// Falls back to the legacy path list when no records are stored or they do not decode.
std::vector<Destination> loadRecords();
// The same from a suite already opened (none: unavailable), such as a snapshot of it.
std::vector<Destination> loadRecords(const std::optional<DefaultsSuite>& suite);
bool saveRecords(const std::vector<Destination>& records);
std::vector<Destination> loadRecents();
std::vector<Destination> loadRecents(const std::optional<DefaultsSuite>& suite);
bool saveRecents(const std::vector<Destination>& recents);
bool recordRecent(std::string_view path, const IDMaker& nowID = {});
std::vector<std::string> load();
bool save(const std::vector<std::string>& paths);

// True when neither the records nor the legacy list was ever stored: a user who removed every favourite
// has stored an empty list and is not seeded again.
bool isFirstUse();

struct Seeding {
    std::vector<Destination> records;
    bool saved = false;
    // Why the records came from the older path list: "missing", "unreadable" or "empty"; none when they
    // did not.
    std::optional<std::string> rebuiltFromPathList;
};
// The launch step: seeds the candidates that exist on first use only, otherwise keeps the stored list
// (turning a legacy path list into records), and saves the result every time.
Seeding seedIfNeeded(const std::vector<std::string>& candidates, const PathTest& exists);

} // namespace veltrip::Favorites
