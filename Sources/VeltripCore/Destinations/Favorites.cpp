/*
 * Turns stored lists of destination folders into cleaned records and back, and edits them in
 * between. Loading decodes the JSON bytes under a key and passes the result through
 * normalizeRecords; the editing functions take a list and return a new one cleaned the same way;
 * saving cleans again, encodes, and writes inside one suite update. The favourites live under two
 * keys, the records and a plain path list, and both are written together because loadRecords turns
 * to the path list whenever the records come out empty. In seedIfNeeded the first-use check has to
 * run before the save, which stores both keys.
 */
#include "VeltripCore/Destinations/Favorites.h"

#include "VeltripCore/Channel/Preferences.h"
#include "VeltripCore/Channel/VTLog.h"
#include "VeltripCore/Foundation/JsonCoding.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/Foundation/Uuid.h"

#include "VeltripPlatform/JsonText.h"
#include "VeltripPlatform/XdgPaths.h"

#include <algorithm>
#include <set>

namespace veltrip::Favorites {

namespace {

using JsonCoding::json;

// A folder name not fit for display: defaultLabel replaces it when it ends the path, and
// displayLabel does not accept it as a label.
constexpr std::string_view cloudDocsComponent = "com~apple~CloudDocs";

// Takes a stored list of records from the reader's events, without building the document: an array
// of objects, each with the texts "id", "label" and "path" (the last of a repeated member counts;
// other members are ignored, whatever they hold). Anything else stops the reading.
class StoredRecordsReader final : public JsonEvents {
public:
    std::vector<Destination> records;

    bool scalar(const JsonScalar&) override { return notText(); }
    bool string(std::string_view text) override {
        // A text outside a record, as in ["a"], ends the reading.
        if (depth_ < 2)
            return false;
        if (depth_ == 2 && member_ != nullptr)
            *member_ = text;
        return true;
    }
    bool key(std::string_view text) override {
        // Deeper keys leave member_ alone, so a nested value cannot fill the record: in
        // {"x":{"id":"n"},"id":"a"} the inner "id" is passed over and id_ ends as "a".
        if (depth_ == 2)
            member_ = text == "id" ? &id_ : text == "label" ? &label_ : text == "path" ? &path_ : nullptr;
        return true;
    }
    bool startObject() override {
        if (depth_ == 0)
            return false;
        if (depth_ == 1) {
            // Cleared for each record, so one without a "label" cannot inherit the label of the
            // record before it.
            id_.reset();
            label_.reset();
            path_.reset();
        } else {
            // The result can be ignored, since it is true at this depth. The call is for its
            // effect: {"id":"a","id":{}} leaves id_ unset, and endObject then refuses the record.
            notText();
        }
        ++depth_;
        return true;
    }
    bool endObject() override {
        // Depth 1 after the decrement means that a record has closed, not an object nested in one.
        // A single record lacking a member rejects the whole list, so a partly readable list is
        // never loaded as a shorter one.
        if (--depth_ == 1) {
            if (!id_ || !label_ || !path_)
                return false;
            records.push_back({std::string(*id_), std::string(*label_), std::string(*path_)});
        }
        return true;
    }
    bool startArray() override {
        // At depth 0 the array is the list itself; at depth 1 it would be an element that is no
        // record.
        if (depth_ == 1)
            return false;
        if (depth_ >= 2)
            notText();
        ++depth_;
        return true;
    }
    bool endArray() override {
        --depth_;
        return true;
    }

private:
    // A value that is no text: an element that is not an object spoils the list, and a record's own
    // member given as it is unset.
    bool notText() {
        if (depth_ < 2)
            return false;
        if (depth_ == 2 && member_ != nullptr)
            member_->reset();
        return true;
    }

    int depth_ = 0; // 1: in the list, 2: in a record, 3 and more: in one of its members' values
    // These are views of the reader's text, not copies, so that text has to stay valid until
    // endObject copies the three into strings.
    std::optional<std::string_view> id_;
    std::optional<std::string_view> label_;
    std::optional<std::string_view> path_;
    // Where the next value of the record goes; null after a key that is none of the three, which
    // makes its value ignored.
    std::optional<std::string_view>* member_ = nullptr;
};

// None when the bytes are not a list of records.
std::optional<std::vector<Destination>> decodedRecords(const DefaultsSuite::Data& bytes) {
    StoredRecordsReader reader;
    if (!JsonText::read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), reader))
        return std::nullopt;
    return std::move(reader.records);
}

std::vector<Destination> readRecords(const DefaultsSuite& suite, const char* key) {
    // Absent bytes, unreadable bytes and an empty list all come out as an empty list here. A
    // caller that must tell them apart looks at the suite itself, as seedIfNeeded does.
    auto bytes = suite.data(key);
    auto decoded = bytes ? decodedRecords(*bytes) : std::nullopt;
    return decoded ? normalizeRecords(*decoded) : std::vector<Destination>{};
}

// A stored list of records that does not read would be gone with the write that replaces it: it stays
// beside its key, as it was, for the user to find.
void keepUnreadableRecords(DefaultsSuite::Values& values, const std::string& key) {
    const auto found = values.find(key);
    if (found == values.end())
        return;
    const auto* bytes = std::get_if<DefaultsSuite::Data>(&found->second);
    // A value of another type than data leaves `bytes` null and is kept as well; only data that
    // decodes needs no copy.
    if (bytes && decodedRecords(*bytes))
        return;
    const std::string keptKey = key + ".unreadable";
    // The first copy kept stays: a later unreadable value does not replace it.
    if (values.contains(keptKey))
        return;
    values[keptKey] = found->second;
    VTLog::write("favorites: the stored \"" + key + "\" do not read, kept as \"" + keptKey + "\"");
}

// None when a text is not valid UTF-8, which JSON cannot carry.
std::optional<DefaultsSuite::Data> encodeRecords(const std::vector<Destination>& list) {
    json array = json::array();
    for (const auto& record : list)
        array.push_back({{"id", record.id}, {"label", record.label}, {"path", record.path}});
    try {
        // Invalid UTF-8 makes dump throw; the catch turns that into none, which the save functions
        // report as false.
        const std::string text = array.dump();
        return DefaultsSuite::Data(text.begin(), text.end());
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

std::vector<std::string> pathsOf(const std::vector<Destination>& list) {
    std::vector<std::string> paths;
    paths.reserve(list.size());
    for (const auto& record : list)
        paths.push_back(record.path);
    return paths;
}

// The suite refuses to write a file it cannot encode; that is a failed save, not a crash.
bool updateSuite(DefaultsSuite& suite, const std::function<void(DefaultsSuite::Values&)>& change) {
    try {
        return suite.update(change);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

Destination Destination::make(std::string id, std::string_view label, std::string_view path) {
    return {std::move(id), Text::trimmed(label), normalizePath(path)};
}

std::string Destination::displayLabel() const {
    std::string trimmed = Text::trimmed(label);
    // The raw cloud folder name can be a stored label, so it counts as no label and the name is
    // derived from the path.
    if (trimmed.empty() || trimmed == cloudDocsComponent)
        return defaultLabel(path);
    return trimmed;
}

std::string normalizePath(std::string_view path) {
    std::string text = Text::trimmed(path);
    // The size test keeps the root: "///" shrinks to "/" and stops there, while "/a//" becomes
    // "/a".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string defaultLabel(std::string_view path) {
    const std::string normalized = normalizePath(path);
    if (normalized.empty())
        return "Destination";
    std::string component = normalized;
    // The root is left out because the text after its last "/" is empty. A path without any "/" is
    // its own label.
    if (normalized != "/") {
        if (auto slash = normalized.find_last_of('/'); slash != std::string::npos)
            component = normalized.substr(slash + 1);
    }
    if (component == cloudDocsComponent)
        return "iCloud Drive";
    return component.empty() ? normalized : component;
}

std::vector<Destination> normalizeRecords(const std::vector<Destination>& list) {
    std::vector<Destination> result;
    std::set<std::string> seen;
    for (const auto& record : list) {
        std::string path = normalizePath(record.path);
        // Paths are compared after normalising, so "/a/" and "/a" are one folder, and the first
        // record's id and label survive. Ids are neither checked nor changed.
        if (path.empty() || !seen.insert(path).second)
            continue;
        std::string label = Text::trimmed(record.label);
        if (label.empty())
            label = defaultLabel(path);
        result.push_back({record.id, std::move(label), std::move(path)});
    }
    return result;
}

std::vector<std::string> normalize(const std::vector<std::string>& paths) {
    std::vector<std::string> result;
    std::set<std::string> seen;
    for (const auto& raw : paths) {
        std::string path = normalizePath(raw);
        if (!path.empty() && seen.insert(path).second)
            result.push_back(std::move(path));
    }
    return result;
}

std::vector<Destination> records(const std::vector<std::string>& paths) {
    std::vector<Destination> result;
    for (auto& path : normalize(paths))
        result.push_back({Uuid::make(), defaultLabel(path), path});
    return result;
}

std::optional<std::string> path(int index, const std::vector<Destination>& list) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return std::nullopt;
    return list[static_cast<std::size_t>(index)].path;
}

std::optional<std::string> path(int index, const std::vector<std::string>& list) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return std::nullopt;
    return list[static_cast<std::size_t>(index)];
}

std::vector<Destination> addFavorite(std::string_view path, const std::vector<Destination>& list) {
    const std::string normalized = normalizePath(path);
    // The given list may not be normalised yet, so each of its paths is normalised for the
    // comparison.
    const bool listed = std::any_of(list.begin(), list.end(), [&](const Destination& record) {
        return normalizePath(record.path) == normalized;
    });
    if (normalized.empty() || listed)
        return normalizeRecords(list);
    std::vector<Destination> grown = list;
    grown.push_back({Uuid::make(), defaultLabel(normalized), normalized});
    return normalizeRecords(grown);
}

std::vector<Destination> renameFavorite(std::string_view id, std::string_view label,
                                        const std::vector<Destination>& list) {
    std::vector<Destination> renamed = list;
    for (auto& record : renamed) {
        if (record.id == id)
            record.label = Text::trimmed(label);
    }
    // A label that was trimmed to nothing gets the folder's default label here, so renaming to
    // blank restores the default. An unknown id changes no label.
    return normalizeRecords(renamed);
}

std::vector<Destination> moveFavorite(int from, int to, const std::vector<Destination>& list) {
    // Normalised first, so `from` and `to` count positions in the cleaned list, which can be
    // shorter than the one given.
    std::vector<Destination> result = normalizeRecords(list);
    const int count = static_cast<int>(result.size());
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return result;
    Destination moving = std::move(result[static_cast<std::size_t>(from)]);
    // Inserting after the erase is what makes `to` the final position: moving 0 to 2 in A B C D
    // gives B C D, then B C A D. With `to` at the last position, the insert lands at the end of
    // the shortened list.
    result.erase(result.begin() + from);
    result.insert(result.begin() + to, std::move(moving));
    return result;
}

std::vector<Destination> removeFavorite(std::string_view id, const std::vector<Destination>& list) {
    std::vector<Destination> kept;
    std::copy_if(list.begin(), list.end(), std::back_inserter(kept),
                 [&](const Destination& record) { return record.id != id; });
    return normalizeRecords(kept);
}

std::vector<Destination> missingFavorites(const std::vector<Destination>& list, const PathTest& isDirectory) {
    std::vector<Destination> missing;
    for (auto& record : normalizeRecords(list)) {
        if (!isDirectory(record.path))
            missing.push_back(std::move(record));
    }
    return missing;
}

std::vector<Destination> seededRecords(const std::vector<Destination>& existing,
                                       const std::vector<std::string>& candidates, const PathTest& exists) {
    // The candidates are not tested at all when a usable record exists. A list holding only empty
    // paths counts as empty.
    if (auto normalized = normalizeRecords(existing); !normalized.empty())
        return normalized;
    std::vector<std::string> present;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(present), exists);
    return records(present);
}

std::vector<std::string> seeded(const std::vector<std::string>& existing,
                                const std::vector<std::string>& candidates, const PathTest& exists) {
    if (auto normalized = normalize(existing); !normalized.empty())
        return normalized;
    std::vector<std::string> present;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(present), exists);
    return normalize(present);
}

std::vector<Destination> recordingRecent(std::string_view path, const std::vector<Destination>& favorites,
                                         const std::vector<Destination>& recents, const IDMaker& nowID) {
    const std::string normalized = normalizePath(path);
    std::vector<Destination> result;
    if (normalized.empty()) {
        // An empty path adds nothing; the recents are just normalised and capped, without the
        // favourites filter of the other branch.
        result = normalizeRecords(recents);
    } else {
        const auto favoritePaths = pathsOf(normalizeRecords(favorites));
        auto isFavorite = [&](const std::string& candidate) {
            return std::find(favoritePaths.begin(), favoritePaths.end(), candidate) != favoritePaths.end();
        };
        // A transfer into a favourite adds no recent and makes no id, but the older recents are
        // still filtered below.
        if (!isFavorite(normalized))
            result.push_back({nowID(), Text::trimmed(defaultLabel(normalized)), normalized});
        for (auto& record : normalizeRecords(recents)) {
            // The old record for the same path is dropped, so it moves to the front instead of
            // appearing twice: /b into /a, /b gives /b, /a.
            if (record.path != normalized && !isFavorite(record.path))
                result.push_back(std::move(record));
        }
    }
    // The newest is first, so cutting the tail drops the oldest.
    if (result.size() > maxRecentDestinations)
        result.resize(maxRecentDestinations);
    return result;
}

MenuDestinations menuDestinations(const std::vector<Destination>& favorites,
                                  const std::vector<Destination>& recents, std::size_t recentLimit) {
    MenuDestinations menu{normalizeRecords(favorites), {}};
    const auto favoritePaths = pathsOf(menu.favorites);
    for (auto& record : normalizeRecords(recents)) {
        // The limit counts recents actually taken, not those looked at: with a limit of 2 and /f a
        // favourite, the recents /f, /a, /b, /c give /a, /b.
        if (menu.recents.size() >= recentLimit)
            break;
        if (std::find(favoritePaths.begin(), favoritePaths.end(), record.path) == favoritePaths.end())
            menu.recents.push_back(std::move(record));
    }
    return menu;
}

std::vector<std::string> defaultCandidates() {
    return {XdgPaths::desktopDir(), XdgPaths::documentsDir(), XdgPaths::downloadDir()};
}

std::optional<DefaultsSuite> sharedDefaults() {
    return Preferences::appGroupSuite();
}

std::vector<Destination> loadRecords() {
    return loadRecords(sharedDefaults());
}

std::vector<Destination> loadRecords(const std::optional<DefaultsSuite>& suite) {
    if (!suite)
        return {};
    if (auto stored = readRecords(*suite, recordsDefaultsKey); !stored.empty())
        return stored;
    // Records made from the path list get new ids on every load, so an id from one load does not
    // match the next until the records are saved.
    return records(suite->stringList(defaultsKey).value_or(std::vector<std::string>{}));
}

bool saveRecords(const std::vector<Destination>& list) {
    const auto normalized = normalizeRecords(list);
    auto suite = sharedDefaults();
    if (!suite)
        return false;
    const auto encoded = encodeRecords(normalized);
    const bool written = updateSuite(*suite, [&](DefaultsSuite::Values& values) {
        // Has to run before the assignment below, which would overwrite the value it copies.
        keepUnreadableRecords(values, recordsDefaultsKey);
        if (encoded)
            values[recordsDefaultsKey] = *encoded;
        // Written even when the list is empty: otherwise loadRecords would find no records, fall
        // back to the old paths and bring removed favourites back.
        values[defaultsKey] = pathsOf(normalized);
    });
    // If encoding failed, the stored records keep their former value although the path list was
    // set, so the save counts as failed even when the write succeeded.
    return written && encoded.has_value();
}

std::vector<Destination> loadRecents() {
    return loadRecents(sharedDefaults());
}

std::vector<Destination> loadRecents(const std::optional<DefaultsSuite>& suite) {
    return suite ? readRecords(*suite, recentsDefaultsKey) : std::vector<Destination>{};
}

bool saveRecents(const std::vector<Destination>& recents) {
    auto normalized = normalizeRecords(recents);
    if (normalized.size() > maxRecentDestinations)
        normalized.resize(maxRecentDestinations);
    auto suite = sharedDefaults();
    const auto encoded = encodeRecords(normalized);
    // Unlike saveRecords, nothing is written when encoding fails, as the recents have no second
    // form.
    if (!suite || !encoded)
        return false;
    return updateSuite(*suite, [&](DefaultsSuite::Values& values) {
        keepUnreadableRecords(values, recentsDefaultsKey);
        values[recentsDefaultsKey] = *encoded;
    });
}

bool recordRecent(std::string_view path, const IDMaker& nowID) {
    // An empty function, the default argument, stands for ordinary new ids.
    const IDMaker makeID = nowID ? nowID : IDMaker(&Uuid::make);
    return saveRecents(recordingRecent(path, loadRecords(), loadRecents(), makeID));
}

std::vector<std::string> load() {
    return pathsOf(loadRecords());
}

bool save(const std::vector<std::string>& paths) {
    // Paths carry no ids or labels, so this replaces the stored favourites with records that have
    // new ids and default labels.
    return saveRecords(records(paths));
}

bool isFirstUse() {
    auto suite = sharedDefaults();
    // An unavailable suite is not a first use, so seedIfNeeded offers no candidates then.
    return suite && !suite->contains(recordsDefaultsKey) && !suite->contains(defaultsKey);
}

Seeding seedIfNeeded(const std::vector<std::string>& candidates, const PathTest& exists) {
    const auto offered = isFirstUse() ? candidates : std::vector<std::string>{};
    Seeding seeding;
    // Works out the reason before the save below replaces the stored value. A path list that
    // yields no record rebuilds nothing, so no reason is set.
    if (auto suite = sharedDefaults(); suite && readRecords(*suite, recordsDefaultsKey).empty()) {
        const auto paths = suite->stringList(defaultsKey).value_or(std::vector<std::string>{});
        if (!records(paths).empty()) {
            const auto bytes = suite->data(recordsDefaultsKey);
            // "empty" also covers records that decode but whose paths are all blank, since
            // readRecords drops those.
            seeding.rebuiltFromPathList = !suite->contains(recordsDefaultsKey) ? "missing"
                                          : bytes && decodedRecords(*bytes)    ? "empty"
                                                                               : "unreadable";
        }
    }
    seeding.records = seededRecords(loadRecords(), offered, exists);
    // Saving even an empty result stores both keys, so a first launch on which no candidate
    // existed is not taken for a first use again once the save succeeds.
    seeding.saved = saveRecords(seeding.records);
    return seeding;
}

} // namespace veltrip::Favorites
