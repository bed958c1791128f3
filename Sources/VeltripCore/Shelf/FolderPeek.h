#pragma once

#include <optional>
#include <string>
#include <vector>

// A look into a staged folder: its first entries for the strip under an expanded row, and the
// heights of that strip.
namespace veltrip::FolderPeek {

struct Child {
    std::string name;
    bool isDirectory = false; // a link to a folder is not one
    std::string path;

    bool operator==(const Child&) const = default;
};

struct Result {
    std::vector<Child> children; // sorted, at most the cap
    long long overflowCount = 0; // entries beyond the cap
    bool unreadable = false;

    bool isEmpty() const { return !unreadable && children.empty(); }
    bool hasOverflow() const { return overflowCount > 0; }

    bool operator==(const Result&) const = default;
};

inline constexpr double baseRowHeight = 44;
inline constexpr double peekLineHeight = 20;
inline constexpr double peekVerticalInset = 6;

// Lists the folder, leaving out hidden (dot) entries: folders first, then names in dictionary order
// ignoring case, then paths. A negative cap counts as 0. Reads the disk: call it off the main thread.
Result enumerate(const std::string& path, long long cap);

double peekStripHeight(long long childCount, bool overflow);
double rowHeight(double base, std::optional<long long> expandedChildCount, bool overflow);
// An unreadable or empty result is one status line.
double rowHeight(double base, const std::optional<Result>& result);

} // namespace veltrip::FolderPeek
