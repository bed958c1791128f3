#pragma once

#include "VeltripCore/Foundation/Date.h"
#include "VeltripCore/Foundation/Uuid.h"

#include "VeltripPlatform/FileSystem.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Shelf's item store: staged file references, the pure list operations on them and the file
// "shelf.json" that keeps them across launches. Nothing here looks at the referenced files.
//
// Paths compare byte for byte. On Linux two names that are canonically equivalent Unicode but
// differ in bytes are two different files, so both may stand on the Shelf.
namespace veltrip::Shelf {

struct Item {
    std::string id;
    std::string path;
    Date addedAt;

    Item(std::string path, std::string id, Date addedAt)
        : id(std::move(id)), path(std::move(path)), addedAt(addedAt) {}

    bool operator==(const Item&) const = default;
};

// Trims white space and line breaks around each path, drops empty entries and repeats, keeps the
// first-seen order. Trailing slashes stay: "/b/" and "/b" are different references.
std::vector<std::string> normalize(const std::vector<std::string>& paths);

// Appends an item for each normalised path not on the Shelf yet; all of them share `now`.
std::vector<Item> adding(const std::vector<std::string>& paths, const std::vector<Item>& items, Date now,
                         const std::function<std::string()>& newID = Uuid::make);

// One name per item: the last path component, numbered " (2)", " (3)"… for later items whose name
// equals an earlier one apart from letter case.
std::vector<std::string> displayNames(const std::vector<Item>& items);

std::vector<Item> removing(std::string_view id, const std::vector<Item>& items);
// The given paths are normalised first; an item goes only when its path is exactly one of them.
std::vector<Item> removing(const std::vector<std::string>& paths, const std::vector<Item>& items);

// Whether the path can be written to shelf.json: JSON holds only valid UTF-8, while a Linux file
// name may be any bytes.
bool canStore(std::string_view path);

// $XDG_DATA_HOME/Veltrip/shelf.json. Creates nothing.
std::string storeURL();

// The file's text: a pretty-printed JSON array, keys sorted, "/" written as "\/", dates as seconds
// since 2001. None when a text in it is not valid UTF-8.
std::optional<std::string> jsonData(const std::vector<Item>& items);

// What the store file held. `unreadable` means a file stands there that could not be read or
// decoded; its items read as an empty Shelf.
struct StoredItems {
    enum class State { missing, decoded, unreadable };
    State state = State::missing;
    std::vector<Item> items;
};

// Blank paths and later items of a path or an id already read are dropped; one bad element makes
// the whole file unreadable.
StoredItems read(const std::string& fileURL);
// read(…).items: an empty list stands for every failure.
std::vector<Item> load(const std::string& fileURL);

// Creates the folder and writes the whole list atomically; the reason on failure.
[[nodiscard]] FileSystem::Error save(const std::vector<Item>& items, const std::string& fileURL);

// Renames the file to "<name>.unreadable-<UTC stamp>" (numbered when taken) without replacing
// anything, so a save never writes over a Shelf this version could not read. The new path, or the
// reason it stayed.
struct SetAside {
    std::optional<std::string> movedTo;
    std::string error;
};
SetAside setAside(const std::string& fileURL);

} // namespace veltrip::Shelf
