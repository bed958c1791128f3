#pragma once

#include "VeltripCore/Shelf/Shelf.h"

#include <optional>
#include <string>
#include <vector>

// The pure side of dropping onto the Shelf: loaded drop items to paths, and what adding paths
// changed.
namespace veltrip::ShelfDrop {

// One item a drop loaded. `value` holds the bytes of a URL's data form, the URL's text, a text that
// may be a URL, or a description of anything else.
struct LoadedItem {
    enum class Kind { data, url, string, unsupported };
    Kind kind = Kind::unsupported;
    std::string value;

    static LoadedItem data(std::string bytes) { return {Kind::data, std::move(bytes)}; }
    static LoadedItem url(std::string url) { return {Kind::url, std::move(url)}; }
    static LoadedItem string(std::string text) { return {Kind::string, std::move(text)}; }
    static LoadedItem unsupported(std::string description) {
        return {Kind::unsupported, std::move(description)};
    }

    bool operator==(const LoadedItem&) const = default;
};

struct AddResult {
    std::vector<Shelf::Item> items;      // the Shelf after the add
    std::vector<std::string> addedPaths; // paths that were not on the Shelf before, in item order
    long long beforeCount = 0;
    long long afterCount = 0;

    std::string logLine() const;

    bool operator==(const AddResult&) const = default;
};

// The path of a file URL; none for other URLs and unsupported items.
std::optional<std::string> path(const LoadedItem& item);
std::vector<std::string> paths(const std::vector<LoadedItem>& items);

AddResult add(const std::vector<std::string>& paths, const std::vector<Shelf::Item>& items, Date now);

} // namespace veltrip::ShelfDrop
