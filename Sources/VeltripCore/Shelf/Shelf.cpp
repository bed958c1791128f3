/*
 * Keeps the staged items as plain lists: the list functions take one and return a new one, and the
 * file functions carry it to and from JSON. Saving builds the complete text before the store file
 * is touched, and reading drops entries that would break the one-item-per-path and one-item-per-id
 * rule. `read` tells a missing file from an unreadable one, while `load` hides that difference.
 * After an unreadable result, `setAside` has to run before `save` if the old file is to survive,
 * because `save` writes to the same path.
 */
#include "VeltripCore/Shelf/Shelf.h"

#include "VeltripCore/Channel/SharedPaths.h"
#include "VeltripCore/Foundation/JsonCoding.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include "VeltripPlatform/FileWrite.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

namespace veltrip::Shelf {

namespace {

using JsonCoding::json;

// A JSON string the way the platform encoder writes it: every "/" escaped as "\/". nlohmann never
// escapes "/" itself, so each one in its output is a literal slash of the text.
std::string quoted(const std::string& text) {
    // dump() throws on text that is not valid UTF-8; `jsonData` catches that and returns no text.
    const std::string plain = json(text).dump();
    std::string out;
    out.reserve(plain.size() + 8);
    for (char c : plain) {
        if (c == '/')
            out += '\\';
        out += c;
    }
    return out;
}

// Shortest text that reads back as the same double; whole numbers without a ".0".
std::string number(double value) {
    std::string text = json(value).dump();
    // nlohmann writes 12.0 as "12.0", which becomes "12" here, while "12.5" passes unchanged.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    return text;
}

// The stamp has whole-second resolution, so two calls within one second give the same text;
// `setAside` numbers its names for that case.
std::string utcStamp() {
    const auto seconds = static_cast<std::time_t>(std::floor(Date::now().unixSeconds()));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

} // namespace

std::vector<std::string> normalize(const std::vector<std::string>& paths) {
    std::vector<std::string> result;
    std::unordered_set<std::string> seen;
    for (const auto& path : paths) {
        std::string trimmedPath = Text::trimmed(path);
        // The set takes a copy of the text, which leaves the string free to be moved into the
        // result below.
        if (trimmedPath.empty() || !seen.insert(trimmedPath).second)
            continue;
        result.push_back(std::move(trimmedPath));
    }
    return result;
}

std::vector<Item> adding(const std::vector<std::string>& paths, const std::vector<Item>& items, Date now,
                         const std::function<std::string()>& newID) {
    std::vector<Item> result = items;
    std::unordered_set<std::string> onShelf;
    for (const auto& item : items)
        onShelf.insert(item.path);
    for (auto& path : normalize(paths)) {
        // Items already present keep their place, id and date. `newID` runs once for each path
        // really added, never for a skipped one.
        if (!onShelf.insert(path).second)
            continue;
        result.emplace_back(std::move(path), newID(), now);
    }
    return result;
}

std::vector<std::string> displayNames(const std::vector<Item>& items) {
    std::vector<std::string> names;
    names.reserve(items.size());
    std::unordered_map<std::string, int> counts;
    for (const auto& item : items) {
        std::string name = ReferenceFormat::name(item.path);
        // The count is kept under the lowercased name but the shown name keeps its own case:
        // "a.txt" then "A.txt" gives "a.txt" and "A.txt (2)".
        const int earlier = counts[Text::lowercased(name)]++;
        names.push_back(earlier == 0 ? name : name + " (" + std::to_string(earlier + 1) + ")");
    }
    return names;
}

std::vector<Item> removing(std::string_view id, const std::vector<Item>& items) {
    std::vector<Item> result;
    for (const auto& item : items) {
        // An unknown id removes nothing and returns an equal list.
        if (item.id != id)
            result.push_back(item);
    }
    return result;
}

std::vector<Item> removing(const std::vector<std::string>& paths, const std::vector<Item>& items) {
    // Item paths are compared as they stand, without trimming, so a stored path with white space
    // around it would not match.
    const auto normalized = normalize(paths);
    if (normalized.empty())
        return items;
    const std::unordered_set<std::string> gone(normalized.begin(), normalized.end());
    std::vector<Item> result;
    for (const auto& item : items) {
        if (gone.count(item.path) == 0)
            result.push_back(item);
    }
    return result;
}

bool canStore(std::string_view path) {
    return Text::isValidUTF8(path);
}

std::string storeURL() {
    return SharedPaths::appSupportDir() + "/shelf.json";
}

std::optional<std::string> jsonData(const std::vector<Item>& items) {
    // An empty list is written as brackets around a blank line, a form the loop below would not
    // produce.
    if (items.empty())
        return std::string("[\n\n]");
    std::string out = "[\n";
    try {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            // JSON has no infinity or NaN, and nlohmann would write null for them, so one such
            // date refuses the whole list.
            if (!std::isfinite(item.addedAt.secondsSince2001))
                return std::nullopt;
            out += "  {\n";
            out += "    \"addedAt\" : " + number(item.addedAt.secondsSince2001) + ",\n";
            out += "    \"id\" : " + quoted(item.id) + ",\n";
            out += "    \"path\" : " + quoted(item.path) + "\n";
            // JSON allows no comma after the last element.
            out += i + 1 < items.size() ? "  },\n" : "  }\n";
        }
    } catch (const json::exception&) {
        return std::nullopt; // a text that is not valid UTF-8
    }
    out += "]";
    return out;
}

StoredItems read(const std::string& fileURL) {
    struct stat info {};
    // Only these two errors mean that no file is there. Any other failure, such as a denied
    // folder, goes on to the open below, so the file is not mistaken for a missing one.
    if (::stat(fileURL.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return {};
    std::ifstream in(fileURL, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    // A failed open leaves the stream's fail bit set without the end-of-file bit, and is caught
    // here.
    if (!in.good() && !in.eof())
        return {StoredItems::State::unreadable, {}};
    auto decoded = JsonCoding::decode(buffer.str(), [](const json& document) {
        if (!document.is_array())
            throw JsonCoding::DecodeError("shelf is not a list");
        std::vector<Item> list;
        for (const auto& object : document)
            list.emplace_back(JsonCoding::requiredValue<std::string>(object, "path"),
                              JsonCoding::requiredValue<std::string>(object, "id"),
                              JsonCoding::requiredDate(object, "addedAt"));
        return list;
    });
    if (!decoded)
        return {StoredItems::State::unreadable, {}};
    // Selection, removal and transfers go by id: a second item of one id would let a click on one
    // row move a file the user did not pick.
    StoredItems stored{StoredItems::State::decoded, {}};
    std::unordered_set<std::string> paths;
    std::unordered_set<std::string> ids;
    for (auto& item : *decoded) {
        // Both checks come before either insert, so a dropped item reserves nothing. With (p1, a),
        // (p1, b), (p2, b) the second goes for its path, and the third stays because b was not
        // recorded.
        if (item.path.empty() || paths.count(item.path) > 0 || ids.count(item.id) > 0)
            continue;
        paths.insert(item.path);
        ids.insert(item.id);
        stored.items.push_back(std::move(item));
    }
    return stored;
}

std::vector<Item> load(const std::string& fileURL) {
    return read(fileURL).items;
}

FileSystem::Error save(const std::vector<Item>& items, const std::string& fileURL) {
    const std::string folder = ReferenceFormat::parent(fileURL);
    if (auto made = FileWrite::makeFolders(folder, 0700); !made.ok)
        return made.error;
    // An encoding failure returns before any write, so the previously stored list stays. The modes
    // give the folder and the file to their owner alone.
    const auto bytes = jsonData(items);
    if (!bytes)
        return std::string("a path on the Shelf is not valid UTF-8");
    if (auto written = FileWrite::atomically(fileURL, *bytes, 0600); !written.ok)
        return written.error;
    return std::nullopt;
}

SetAside setAside(const std::string& fileURL) {
    const std::string base = fileURL + ".unreadable-" + utcStamp();
    // Tries the plain name, then "-2", "-3" and so on until one is free. A failed move ends the
    // search and returns its reason instead of trying the next number.
    for (int number = 1;; ++number) {
        const std::string target = number == 1 ? base : base + "-" + std::to_string(number);
        if (FileSystem::exists(target))
            continue;
        if (auto error = FileSystem::move(fileURL, target))
            return {std::nullopt, *error};
        return {target, {}};
    }
}

} // namespace veltrip::Shelf
